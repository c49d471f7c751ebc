#include "record/QuotedText.h"

namespace {

constexpr qsizetype ShownCharacters = 40;

bool needsEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029
           || (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

void appendEscaped(QString &out, char32_t c)
{
    switch (c) {
    case U'\n':
        out += QLatin1String("\\n");
        return;
    case U'\r':
        out += QLatin1String("\\r");
        return;
    case U'\t':
        out += QLatin1String("\\t");
        return;
    default:
        break;
    }
    const QString hex = QString::number(uint(c), 16).toUpper();
    if (c <= 0xFF)
        out += QLatin1String("\\x") + hex.rightJustified(2, QLatin1Char('0'));
    else
        out += QLatin1String("\\u{") + hex.rightJustified(4, QLatin1Char('0')) + QLatin1Char('}');
}

} // namespace

QString QuotedText(const QString &text)
{
    QString out = QStringLiteral("\"");
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const bool pair
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (characters < ShownCharacters) {
            if (needsEscape(c))
                appendEscaped(out, c);
            else
                out += pair ? text.mid(i, 2) : QString(text[i]);
        }
        ++characters;
        if (pair)
            ++i;
    }
    out += QLatin1Char('"');
    if (characters > ShownCharacters) {
        out.insert(out.size() - 1, QChar(0x2026));
        out += QStringLiteral(" (%1 characters)").arg(characters);
    }
    return out;
}
