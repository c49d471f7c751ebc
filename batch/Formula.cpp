#include "batch/Formula.h"

#include "record/QuotedText.h"
#include "record/UnitFields.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <muParserBase.h>

FormulaError::FormulaError(qsizetype position, const QString &reason)
    : RecordError(
        QStringLiteral("%1, at character %2 of the formula").arg(reason).arg(position + 1))
    , position(position)
    , reason(reason)
{
}

namespace {

// What an evaluation met that has no value; set by the operators, read after each evaluation.
thread_local bool dividedByZero = false;
thread_local bool negativeRoot = false;

double add(double a, double b)
{
    return a + b;
}
double subtract(double a, double b)
{
    return a - b;
}
double multiply(double a, double b)
{
    return a * b;
}
double divide(double a, double b)
{
    if (b == 0) {
        dividedByZero = true;
        return 0;
    }
    return a / b;
}
double less(double a, double b)
{
    return a < b;
}
double lessOrEqual(double a, double b)
{
    return a <= b;
}
double greater(double a, double b)
{
    return a > b;
}
double greaterOrEqual(double a, double b)
{
    return a >= b;
}
double equal(double a, double b)
{
    return a == b;
}
double unequal(double a, double b)
{
    return a != b;
}
double both(double a, double b)
{
    return a != 0 && b != 0;
}
double either(double a, double b)
{
    return a != 0 || b != 0;
}
double negate(double a)
{
    return -a;
}
double same(double a)
{
    return a;
}
double absolute(double a)
{
    return std::fabs(a);
}
double root(double a)
{
    if (a < 0) {
        negativeRoot = true;
        return 0;
    }
    return std::sqrt(a);
}
double least(const double *values, int n)
{
    return *std::min_element(values, values + n);
}
double most(const double *values, int n)
{
    return *std::max_element(values, values + n);
}

// A number as the formula's own reader passed it on: digits, then "." and digits.
int readNumber(const mu::char_type *text, int *position, mu::value_type *value)
{
    const mu::char_type *end = text;
    while (*end >= '0' && *end <= '9')
        ++end;
    if (end == text)
        return 0;
    if (*end == '.') {
        ++end;
        while (*end >= '0' && *end <= '9')
            ++end;
    }
    *value = std::stod(std::string(text, end));
    *position += int(end - text);
    return 1;
}

} // namespace

// muparser with none of its own functions, constants or operators: only ours.
class FormulaParser : public mu::ParserBase
{
public:
    FormulaParser()
    {
        EnableBuiltInOprt(false);
        AddValIdent(readNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
    }

    void InitCharSets() override
    {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        DefineOprtChars("+-*/<>=!&|");
        DefineInfixOprtChars("+-");
    }
    void InitFun() override
    {
        DefineFun("min", least, false);
        DefineFun("max", most, false);
        DefineFun("abs", absolute, false);
        DefineFun("sqrt", root, false);
    }
    void InitConst() override {}
    void InitOprt() override
    {
        DefineOprt("+", add, mu::prADD_SUB);
        DefineOprt("-", subtract, mu::prADD_SUB);
        DefineOprt("*", multiply, mu::prMUL_DIV);
        DefineOprt("/", divide, mu::prMUL_DIV);
        DefineOprt("<", less, mu::prCMP);
        DefineOprt("<=", lessOrEqual, mu::prCMP);
        DefineOprt(">", greater, mu::prCMP);
        DefineOprt(">=", greaterOrEqual, mu::prCMP);
        DefineOprt("==", equal, mu::prCMP);
        DefineOprt("!=", unequal, mu::prCMP);
        DefineOprt("&&", both, mu::prLAND);
        DefineOprt("||", either, mu::prLOR);
        DefineInfixOprt("-", negate);
        DefineInfixOprt("+", same);
    }
};

namespace {

// The text as muparser reads it, and where each of its characters came from in the text typed.
struct Translation
{
    std::string expression;
    QList<qsizetype> origin;
    std::array<bool, NumberBoxCount> used{};
    bool compares = false;

    void add(const std::string &text, qsizetype from)
    {
        expression += text;
        for (std::size_t i = 0; i < text.size(); ++i)
            origin << from;
    }
};

QString captionOf(std::size_t box)
{
    return QString::fromUtf8(NumberBoxes[box].caption);
}

// The number field with this caption; a list field or no field is a mistake at its position.
std::size_t fieldNamed(const QString &caption, qsizetype at)
{
    for (std::size_t box = 0; box < NumberBoxCount; ++box) {
        if (captionOf(box) == caption)
            return box;
    }
    for (const char *other :
         {"Default AI command", "Projectile Type", "Movement Type", "Prerequisites", "Icon"}) {
        if (caption == QLatin1String(other))
            throw FormulaError(at,
                               QStringLiteral("%1 is not a number field").arg(QuotedText(caption)));
    }
    throw FormulaError(at, QStringLiteral("no number field is called %1").arg(QuotedText(caption)));
}

bool isNameStart(QChar c)
{
    return c.isLetter() && c.unicode() < 128;
}
bool isNameChar(QChar c)
{
    return (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_');
}

// Reads the typed text one token at a time, every mistake at its own position.
Translation translate(const QString &text, Formula::Kind kind)
{
    Translation out;
    const bool condition = kind == Formula::Condition;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isSpace()) {
            out.add(" ", i);
            ++i;
        } else if (c.isDigit() || c == QLatin1Char('.')) {
            qsizetype end = i;
            while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.')))
                ++end;
            const QString number = text.mid(i, end - i);
            bool ok = false;
            number.toDouble(&ok);
            if (!ok || number.startsWith(QLatin1Char('.')) || number.endsWith(QLatin1Char('.')))
                throw FormulaError(i, QStringLiteral("%1 is not a number").arg(QuotedText(number)));
            out.add(number.toStdString(), i);
            i = end;
        } else if (c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                throw FormulaError(i, QStringLiteral("the quoted caption is not closed"));
            const std::size_t box = fieldNamed(text.mid(i + 1, close - i - 1), i);
            out.used[box] = true;
            out.add("f" + std::to_string(box), i);
            i = close + 1;
        } else if (isNameStart(c)) {
            qsizetype end = i;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            const QString name = text.mid(i, end - i);
            qsizetype next = end;
            while (next < text.size() && text[next].isSpace())
                ++next;
            const bool call = next < text.size() && text[next] == QLatin1Char('(');
            if (call
                && (name == QLatin1String("min") || name == QLatin1String("max")
                    || name == QLatin1String("abs") || name == QLatin1String("sqrt"))) {
                out.add(name.toStdString(), i);
            } else if (condition && (name == QLatin1String("and") || name == QLatin1String("or"))) {
                out.add(name == QLatin1String("and") ? " && " : " || ", i);
            } else if (call) {
                throw FormulaError(
                    i,
                    QStringLiteral("%1 is none of min, max, abs and sqrt").arg(QuotedText(name)));
            } else {
                QString caption = name;
                const std::size_t box
                    = fieldNamed(caption.replace(QLatin1Char('_'), QLatin1Char(' ')), i);
                out.used[box] = true;
                out.add("f" + std::to_string(box), i);
            }
            i = end;
        } else if (QStringLiteral("+-*/(),").contains(c)) {
            out.add(std::string(1, char(c.unicode())), i);
            ++i;
        } else if (condition && QStringLiteral("<>=!").contains(c)) {
            const bool twoChars
                = i + 1 < text.size() && text[i + 1] == QLatin1Char('=') && c != QLatin1Char('=');
            const QString op = text.mid(i, twoChars ? 2 : 1);
            if (op == QLatin1String("!"))
                throw FormulaError(i, QStringLiteral("\"!\" stands only in \"!=\""));
            out.add(op == QLatin1String("=") ? std::string("==") : op.toStdString(), i);
            out.compares = true;
            i += op.size();
        } else {
            throw FormulaError(
                i,
                condition
                    ? QStringLiteral("%1 is not part of a condition").arg(QuotedText(QString(c)))
                    : QStringLiteral("%1 is not part of a formula").arg(QuotedText(QString(c))));
        }
    }
    if (condition && !out.compares)
        throw FormulaError(0, QStringLiteral("a condition compares, with <, <=, >, >=, = or !="));
    return out;
}

// What muparser found wrong, said as this program says it.
QString reasonOf(const mu::ParserError &error)
{
    switch (error.GetCode()) {
    case mu::ecUNEXPECTED_OPERATOR:
        return QStringLiteral("an operator cannot stand here");
    case mu::ecUNEXPECTED_EOF:
        return QStringLiteral("the formula ends too soon");
    case mu::ecUNEXPECTED_ARG_SEP:
        return QStringLiteral("a comma stands only between the values of min or max");
    case mu::ecUNEXPECTED_PARENS:
        return QStringLiteral("a parenthesis cannot stand here");
    case mu::ecMISSING_PARENS:
        return QStringLiteral("a parenthesis is not closed");
    case mu::ecUNEXPECTED_VAL:
    case mu::ecUNEXPECTED_VAR:
    case mu::ecUNEXPECTED_FUN:
        return QStringLiteral("a value cannot stand here: an operator is missing before it");
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        return QStringLiteral("abs and sqrt take one value, min and max one or more");
    case mu::ecUNEXPECTED_ARG:
        return QStringLiteral("a value cannot stand here");
    default:
        return QStringLiteral("the formula cannot be read here");
    }
}

} // namespace

struct Formula::Engine
{
    FormulaParser parser;
    std::array<double, NumberBoxCount> values{};
    std::array<bool, NumberBoxCount> used{};
};

Formula::Formula(const QString &text, Kind kind)
    : typed(text)
    , engine(std::make_unique<Engine>())
{
    if (text.trimmed().isEmpty())
        throw FormulaError(0, QStringLiteral("the formula is empty"));
    const Translation translation = translate(text, kind);
    engine->used = translation.used;
    try {
        for (std::size_t box = 0; box < NumberBoxCount; ++box) {
            if (translation.used[box])
                engine->parser.DefineVar("f" + std::to_string(box), &engine->values[box]);
        }
        engine->parser.SetExpr(translation.expression);
        // Reading it through once finds every mistake of the syntax now, not at a row's turn.
        engine->parser.Eval();
    } catch (const mu::ParserError &error) {
        const int at = error.GetPos();
        const qsizetype position
            = at >= 0 && at < translation.origin.size() ? translation.origin[at] : text.size();
        throw FormulaError(position, reasonOf(error));
    }
    dividedByZero = negativeRoot = false;
}

Formula::~Formula() = default;

Formula::Result Formula::evaluate(const UnitRecordBytes &record) const
{
    for (std::size_t box = 0; box < NumberBoxCount; ++box) {
        if (engine->used[box])
            engine->values[box] = GetRecordField(record, NumberBoxes[box].field);
    }
    dividedByZero = negativeRoot = false;
    double value = 0;
    try {
        value = engine->parser.Eval();
    } catch (const mu::ParserError &) {
        return {std::nullopt, QStringLiteral("it cannot be computed")};
    }
    if (dividedByZero)
        return {std::nullopt, QStringLiteral("it divides by zero")};
    if (negativeRoot)
        return {std::nullopt, QStringLiteral("it takes the square root of a negative number")};
    if (!std::isfinite(value))
        return {std::nullopt, QStringLiteral("it is too large")};
    return {value, QString()};
}

bool IsComputedColumn(const QString &header)
{
    const qsizetype at = header.indexOf(QLatin1String(" = "));
    if (at <= 0)
        return false;
    try {
        const Formula formula(header.mid(at + 3));
        return true;
    } catch (const FormulaError &) {
        return false;
    }
}

QString FormulaValueText(double value)
{
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
