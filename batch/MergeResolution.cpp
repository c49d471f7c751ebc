#include "batch/UnitMerge.h"
#include "record/Problems.h"
#include "record/QuotedText.h"
#include "record/RecordError.h"

#include <QSet>

namespace {

const QLatin1String ResolutionFirst("zarn-unit resolution 1");
const QLatin1String ResolutionLast("end");
const QLatin1String ResolutionModSeparator(": ");

// The words that start a choice's lines, in the order they stand.
enum Word { UnitWord, FieldWord, BaseWord, ModWord, TakeWord };
const QLatin1String Words[] = {QLatin1String("unit "),
                               QLatin1String("field "),
                               QLatin1String("base "),
                               QLatin1String("mod "),
                               QLatin1String("take ")};

} // namespace

QByteArray ResolutionText(const QList<MergeConflict> &conflicts,
                          const QStringList &names,
                          const QStringList &comments)
{
    QStringList lines{ResolutionFirst};
    for (const QString &comment : comments)
        lines << QStringLiteral("# ") + EscapedText(comment);
    for (const MergeConflict &conflict : conflicts) {
        lines << QString() << Words[UnitWord] + conflict.unit << Words[FieldWord] + conflict.what
              << Words[BaseWord] + conflict.base;
        for (qsizetype m = 0; m < conflict.mods.size(); ++m)
            lines << Words[ModWord] + names.value(m) + ResolutionModSeparator + conflict.mods[m];
        lines << Words[TakeWord] + (conflict.open() ? QString(MergeWords::Open) : conflict.chosen);
    }
    lines << QString() << ResolutionLast;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

namespace {

class ResolutionReader
{
public:
    explicit ResolutionReader(const QString &shownPath)
        : shownPath(shownPath)
    {
    }

    MergeResolution read(const QByteArray &text)
    {
        const QStringList lines = TextFileLines(text, shownPath, QStringLiteral("a resolution"));
        bool ended = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            line = int(i + 1);
            const QString &text = lines[i];
            if (line == 1) {
                if (text != ResolutionFirst)
                    problem(QStringLiteral("a resolution starts with the line \"%1\", not %2")
                                .arg(ResolutionFirst, QuotedText(text)));
            } else if (ended) {
                problem(QStringLiteral("the resolution goes on after its last line \"end\""));
                break;
            } else if (text == ResolutionLast) {
                finish();
                ended = true;
            } else if (!text.isEmpty() && !text.startsWith(QLatin1Char('#'))) {
                readLine(text);
            }
        }
        if (!ended) {
            finish();
            line = int(lines.size());
            problem(
                QStringLiteral("the resolution ends before its last line \"end\": it was cut off"));
        }
        problems.throwIfAny(QStringLiteral("%1 in the resolution %2; nothing was merged.")
                                .arg(Counted(problems.count(), "problem", "problems"), shownPath));
        return std::move(resolution);
    }

private:
    const QString &shownPath;
    Problems problems;
    MergeResolution resolution;
    std::optional<MergeChoice> choice; // the one whose lines follow
    QSet<int> seen;                    // the words of its lines
    QHash<QString, int> lineOf;        // each choice's first line, by unit and field
    int line = 0;

    void problem(const QString &what)
    {
        problems.add(QStringLiteral("%1 line %2: %3").arg(shownPath).arg(line).arg(Sentence(what)));
    }

    void readLine(const QString &text)
    {
        int word = UnitWord;
        while (word <= TakeWord && !text.startsWith(Words[word]))
            ++word;
        if (word > TakeWord) {
            problem(QStringLiteral("%1 is none of \"unit\", \"field\", \"base\", \"mod\" and "
                                   "\"take\"")
                        .arg(QuotedText(text)));
            return;
        }
        const QString value = text.mid(Words[word].size());
        if (word == UnitWord) {
            finish();
            choice.emplace();
            choice->unit = value;
            choice->line = line;
            return;
        }
        if (!choice) {
            problem(QStringLiteral("%1 stands before any \"unit\" line").arg(QuotedText(text)));
            return;
        }
        if (word == ModWord) {
            readMod(value);
            return;
        }
        // The other lines once a choice, in any order.
        QString &field = word == FieldWord  ? choice->what
                         : word == BaseWord ? choice->base
                                            : choice->take;
        if (seen.contains(word))
            problem(QStringLiteral("the choice for %1 has a %2 line already")
                        .arg(QuotedText(choice->unit), QuotedText(Words[word].trimmed())));
        seen.insert(word);
        field = value;
    }

    void readMod(const QString &value)
    {
        const qsizetype at = value.lastIndexOf(ResolutionModSeparator);
        if (at <= 0) {
            problem(QStringLiteral("a mod's line is \"mod NAME: VALUE\", not %1")
                        .arg(QuotedText(Words[ModWord] + value)));
            return;
        }
        choice->mods.append({value.left(at), value.mid(at + ResolutionModSeparator.size())});
    }

    void finish()
    {
        if (!choice)
            return;
        const int at = line;
        line = choice->line;
        const QString key = choice->unit + QChar(0) + choice->what;
        QStringList missing;
        for (const int word : {FieldWord, BaseWord, TakeWord}) {
            if (!seen.contains(word))
                missing << QuotedText(Words[word].trimmed());
        }
        if (!missing.isEmpty()) {
            problem(QStringLiteral("the choice for %1 has no %2 line")
                        .arg(QuotedText(choice->unit),
                             missing.size() == 1
                                 ? missing.first()
                                 : missing.mid(0, missing.size() - 1).join(QLatin1String(", "))
                                       + QStringLiteral(" or ") + missing.last()));
        } else if (const auto earlier = lineOf.constFind(key); earlier != lineOf.constEnd()) {
            problem(QStringLiteral("%1 of %2 has a choice on line %3 already")
                        .arg(choice->what, QuotedText(choice->unit))
                        .arg(*earlier));
        } else {
            lineOf.insert(key, choice->line);
            resolution.choices.append(*choice);
        }
        line = at;
        choice.reset();
        seen.clear();
    }
};

} // namespace

MergeResolution ReadResolution(const QByteArray &text, const QString &shownPath)
{
    return ResolutionReader(shownPath).read(text);
}
