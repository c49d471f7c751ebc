/*
 * Makes outside text fit for a one-line message. Quoting measures and cuts the raw text first and
 * escapes what is left, and the path functions escape without cutting. CannotMessage joins a
 * quoted path with a verb and a reason and leaves the full stop to Sentence.
 */
#include "record/QuotedText.h"

#include <QDir>
#include <QTime>

namespace {

constexpr qsizetype ShownCharacters = 40;

// True for the control characters, the line and paragraph separators, and the marks, embeddings,
// overrides and isolates that change the direction of text.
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

QString EscapedText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is copied as one unit. A lone surrogate falls through to the tests
        // below and is kept as it is.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i++, 2); // nothing past the BMP is escaped
        } else if (needsEscape(text[i].unicode())) {
            appendEscaped(out, text[i].unicode());
        } else {
            out += text[i];
        }
    }
    return out;
}

QString QuotedText(const QString &text)
{
    // Where the 41st character starts, and how many characters there are.
    qsizetype cut = text.size();
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // True once at most, when 40 characters are behind and another begins. Counting goes on to
        // the end, because the message gives the full length.
        if (characters == ShownCharacters)
            cut = i;
        ++characters;
        // A pair counts as one character, so the cut cannot fall between its halves.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    if (characters <= ShownCharacters)
        return QLatin1Char('"') + EscapedText(text) + QLatin1Char('"');
    // The cut comes before the escaping, so no escape is split, though the quoted part may then
    // run past 40 characters.
    return QLatin1Char('"') + EscapedText(text.left(cut)) + QChar(0x2026)
           + QStringLiteral("\" (%1 characters)").arg(characters);
}

QString ShownPath(const QString &path)
{
    return EscapedText(QDir::toNativeSeparators(path));
}

QString QuotedPath(const QString &path)
{
    return QLatin1Char('"') + ShownPath(path) + QLatin1Char('"');
}

QString Sentence(QString message)
{
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return message;
}

QString CannotMessage(const QString &verb, const QString &path, const QString &reason)
{
    // The three texts are filled in by one call, so a %1 inside a path stays as it is.
    return Sentence(QStringLiteral("Cannot %1 %2: %3").arg(verb, QuotedPath(path), reason));
}

QString ClockTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

QString Counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
