// Checks the cell-number reader against the rules it implements, on any text.

#include "CellNumber.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

[[noreturn]] void Broken(const char *what, const QString &text)
{
    std::fprintf(stderr, "cell number rule broken: %s for \"%s\"\n", what, qPrintable(text));
    std::abort();
}

// An independent reading of the same rules, working on 64-bit values.
std::optional<std::int32_t> Reference(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const QString rest = text.mid(i);
    const bool dollar = rest.startsWith(u'$');
    const bool zeroX = rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const bool x = rest.startsWith(u'x', Qt::CaseInsensitive);
    if (dollar || zeroX || x) {
        const QString digits = rest.mid(zeroX ? 2 : 1);
        if (digits.isEmpty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (QChar c : digits) {
            const int d = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
            if (d < 0 || c.unicode() > 127)
                return std::nullopt;
            value = value * 16 + d;
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    qsizetype j = 0;
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        j = 1;
    if (j >= rest.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; j < rest.size(); ++j) {
        if (rest[j] < u'0' || rest[j] > u'9')
            return std::nullopt;
        value = value * 10 + (rest[j].unicode() - u'0');
        if (value > 2147483648LL)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void Expect(const QString &text, std::optional<std::int32_t> expected, const char *rule)
{
    if (ParseCellNumber(text) != expected)
        Broken(rule, text);
}

std::int32_t ValueFrom(const std::uint8_t *data, size_t size)
{
    std::uint32_t value = 0;
    std::memcpy(&value, data, std::min<size_t>(size, 4));
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Expect(text, Reference(text), "differs from the reference reading");

    const std::int32_t value = ValueFrom(data, size);
    const QString blanks(size % 4, u' ');
    Expect(blanks + QString::number(value), value, "decimal text does not round-trip");
    const auto pattern = static_cast<std::uint32_t>(value);
    const char *prefixes[] = {"$", "0x", "0X", "x", "X"};
    const QString hex = QString::number(pattern, 16);
    const QString prefix = QLatin1String(prefixes[size % 5]);
    Expect(blanks + prefix + (size & 8 ? hex.toUpper() : hex), value, "hex pattern not read as its 32 bits");
    Expect(prefix + hex + QString(size & 16 ? u' ' : u'z'), std::nullopt, "trailing text accepted");
    Expect(u'-' + prefix + hex, std::nullopt, "sign before a hex prefix accepted");
    const std::int64_t outside = (size & 32 ? -1LL : 1LL) * (2147483649LL + (pattern & 0xFFFFFF));
    Expect(QString::number(outside), std::nullopt, "decimal overflow accepted");
    return 0;
}
