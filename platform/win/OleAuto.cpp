// OLE Automation currency and decimal arithmetic, exact: currency work is done on 128-bit
// integers, decimal work on a small fixed-width unsigned integer.
#include "platform/win/OleAuto.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr std::int64_t kCyScale = 10000;          // ten-thousandths per unit
constexpr int kMaxDecimalScale = 28;
constexpr u128 kTwoTo63 = u128(1) << 63;          // magnitude of the most negative currency
constexpr u128 kTwoTo96 = u128(1) << 96;          // first mantissa a decimal cannot hold

u128 Pow10(int k)   // 0 <= k <= 38
{
    u128 p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return p;
}

// n / d rounded to the nearest integer, ties to the even one.
u128 DivideHalfEven(u128 n, u128 d)
{
    u128 q = n / d;
    const u128 r = n % d;
    const u128 rest = d - r;   // r compared with d / 2 without losing the odd half
    if (r > rest || (r == rest && (q & 1) != 0))
        ++q;
    return q;
}

// The signed 64-bit count of a sign and a magnitude, when it fits.
bool SignedFromMagnitude(bool negative, u128 magnitude, std::int64_t& out)
{
    if (negative) {
        if (magnitude > kTwoTo63)
            return false;
        out = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(magnitude));
    } else {
        if (magnitude >= kTwoTo63)
            return false;
        out = static_cast<std::int64_t>(magnitude);
    }
    return true;
}

std::uint64_t Magnitude(std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    return v < 0 ? 0 - u : u;
}

HRESULT StoreCy(bool negative, u128 magnitude, CY* pcyOut)
{
    std::int64_t value = 0;
    if (!SignedFromMagnitude(negative, magnitude, value))
        return DISP_E_OVERFLOW;
    pcyOut->int64 = value;
    return S_OK;
}

HRESULT StoreCy(i128 value, CY* pcyOut)
{
    return StoreCy(value < 0, value < 0 ? u128(0) - u128(value) : u128(value), pcyOut);
}

// A number written in scientific form ("-1.5e-04", "0e+00") as currency: its value in
// ten-thousandths, rounded half to even.
HRESULT CyFromScientificText(std::string_view text, CY* pcyOut)
{
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint64_t digits = 0;
    int digitCount = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.')
            continue;
        digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
        ++digitCount;
    }
    int exponent = 0;
    if (i < text.size())
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(),
                        exponent);
    if (digits == 0)
        return StoreCy(false, 0, pcyOut);

    // value = digits * 10^(exponent - digitCount + 1); we want value * 10^4.
    const int shift = exponent - digitCount + 1 + 4;
    u128 magnitude = 0;
    if (shift >= 0) {
        if (shift > 20)   // at least 10^20 ten-thousandths: beyond any currency
            return DISP_E_OVERFLOW;
        magnitude = u128(digits) * Pow10(shift);
    } else if (-shift <= 38) {
        magnitude = DivideHalfEven(digits, Pow10(-shift));
    }
    return StoreCy(negative, magnitude, pcyOut);
}

// The count of ten-thousandths of a double below 2^36 in magnitude, without its text, when no
// tie can arise. The shortest decimal that reads back as `value` lies within half a spacing of
// the doubles at `value`; so when the exact product value × 10^4 is more than 10^4 spacings away
// from the nearest half, that decimal's count rounds to the integer nearest the product, as the
// text would give it. False otherwise (the text decides): near a half, or too large.
bool CyPlainFromDouble(double value, std::int64_t& out)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 0x1p36))
        return false;
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const double margin = 1e4 * std::ldexp(1.0, exponent - 53) + 0x1p-30;
    const double high = magnitude * 1e4;
    const double low = std::fma(magnitude, 1e4, -high);   // high + low is the product exactly
    const double whole = std::floor(high);
    const double fraction = (high - whole) + low;          // within (-1, 1), and exact but for 2^-53
    if (std::fabs(fraction - 0.5) <= margin)
        return false;
    const auto count = static_cast<std::int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    out = value < 0 ? -count : count;
    return true;
}

// Shortest text that reads back as the same number, in scientific form.
template <typename Float>
HRESULT CyFromFloating(Float value, CY* pcyOut)
{
    if (!pcyOut)
        return E_INVALIDARG;
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    if constexpr (std::is_same_v<Float, double>) {
        std::int64_t count = 0;
        if (CyPlainFromDouble(value, count)) {
            pcyOut->int64 = count;
            return S_OK;
        }
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return CyFromScientificText(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)),
                                pcyOut);
}

// Currency as text with all four places ("-1234.5000"), for exact conversions.
std::string CyPlainText(CY cy)
{
    const std::uint64_t magnitude = Magnitude(cy.int64);
    std::string text = cy.int64 < 0 ? "-" : "";
    text += std::to_string(magnitude / kCyScale);
    const auto fraction = std::to_string(magnitude % kCyScale + kCyScale);   // "1xxxx"
    text += '.';
    text += fraction.substr(1);
    return text;
}

template <typename Float>
Float FloatingFromCy(CY cy)
{
    const std::string text = CyPlainText(cy);
    Float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Currency to an integer type, rounded half to even.
template <typename Integer>
HRESULT IntegerFromCy(CY cy, Integer* out)
{
    if (!out)
        return E_INVALIDARG;
    const u128 whole = DivideHalfEven(Magnitude(cy.int64), kCyScale);
    const i128 value = cy.int64 < 0 ? -i128(whole) : i128(whole);
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        return DISP_E_OVERFLOW;
    *out = static_cast<Integer>(value);
    return S_OK;
}

// A floating value to an integer type, rounded half to even.
template <typename Integer>
HRESULT IntegerFromFloating(double value, Integer* out)
{
    if (!out)
        return E_INVALIDARG;
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    double whole = std::floor(value);
    const double fraction = value - whole;   // exact
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    if (whole < static_cast<double>(std::numeric_limits<Integer>::min()) ||
        whole > static_cast<double>(std::numeric_limits<Integer>::max()))
        return DISP_E_OVERFLOW;
    *out = static_cast<Integer>(whole);
    return S_OK;
}

// ---- Decimal ----

struct Decimal {
    u128 mantissa = 0;   // below 2^96
    int scale = 0;       // 0..28
    bool negative = false;
};

bool LoadDecimal(const DECIMAL* in, Decimal& out)
{
    if (!in || in->scale > kMaxDecimalScale || (in->sign & ~DECIMAL_NEG) != 0)
        return false;
    out.mantissa = (u128(in->Hi32) << 64) | in->Lo64;
    out.scale = in->scale;
    out.negative = in->sign == DECIMAL_NEG;
    return true;
}

void StoreDecimal(const Decimal& in, DECIMAL* out)
{
    out->wReserved = 0;
    out->scale = static_cast<std::uint8_t>(in.scale);
    out->sign = (in.negative && in.mantissa != 0) ? DECIMAL_NEG : 0;
    out->Hi32 = static_cast<std::uint32_t>(in.mantissa >> 64);
    out->Lo64 = static_cast<std::uint64_t>(in.mantissa);
}

void DropTrailingZeros(Decimal& d)
{
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    if (d.mantissa == 0)
        d.scale = 0;
}

// Unsigned integer of 384 bits: wide enough for a 96-bit mantissa times 10^56, and for the
// product of two mantissas.
class Wide {
public:
    static constexpr int kLimbs = 12;

    Wide() = default;
    explicit Wide(u128 v)
    {
        for (int i = 0; i < 4; ++i)
            limbs_[i] = static_cast<std::uint32_t>(v >> (32 * i));
    }
    static Wide Pow10(int k)
    {
        Wide w(1);
        for (int i = 0; i < k; ++i)
            w.MultiplySmall(10);
        return w;
    }

    bool IsZero() const
    {
        for (auto limb : limbs_)
            if (limb != 0)
                return false;
        return true;
    }
    bool FitsMantissa() const   // below 2^96
    {
        for (int i = 3; i < kLimbs; ++i)
            if (limbs_[i] != 0)
                return false;
        return true;
    }
    u128 Low128() const
    {
        u128 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 32) | limbs_[i];
        return v;
    }

    void MultiplySmall(std::uint32_t m)
    {
        std::uint64_t carry = 0;
        for (auto& limb : limbs_) {
            const std::uint64_t t = std::uint64_t(limb) * m + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }
    friend Wide operator*(const Wide& a, const Wide& b)
    {
        Wide p;
        for (int i = 0; i < kLimbs; ++i) {
            std::uint64_t carry = 0;
            for (int j = 0; i + j < kLimbs; ++j) {
                const std::uint64_t t = std::uint64_t(a.limbs_[i]) * b.limbs_[j] + p.limbs_[i + j] + carry;
                p.limbs_[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
        }
        return p;
    }

    // a / d rounded to the nearest integer, ties to the even one; d is not zero.
    static Wide DivideHalfEven(const Wide& a, const Wide& d)
    {
        Wide q, r;
        for (int bit = kLimbs * 32 - 1; bit >= 0; --bit) {
            r.ShiftLeftOne();
            if (a.Bit(bit))
                r.limbs_[0] |= 1;
            if (Compare(r, d) >= 0) {
                r.Subtract(d);
                q.limbs_[bit / 32] |= std::uint32_t(1) << (bit % 32);
            }
        }
        Wide twice = r;
        twice.ShiftLeftOne();
        const int c = Compare(twice, d);
        if (c > 0 || (c == 0 && (q.limbs_[0] & 1) != 0))
            q.AddOne();
        return q;
    }

private:
    bool Bit(int bit) const { return (limbs_[bit / 32] >> (bit % 32)) & 1; }
    void ShiftLeftOne()
    {
        for (int i = kLimbs - 1; i > 0; --i)
            limbs_[i] = (limbs_[i] << 1) | (limbs_[i - 1] >> 31);
        limbs_[0] <<= 1;
    }
    void Subtract(const Wide& b)
    {
        std::int64_t borrow = 0;
        for (int i = 0; i < kLimbs; ++i) {
            std::int64_t t = std::int64_t(limbs_[i]) - b.limbs_[i] - borrow;
            borrow = t < 0 ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(t);
        }
    }
    void AddOne()
    {
        for (auto& limb : limbs_)
            if (++limb != 0)
                break;
    }
    static int Compare(const Wide& a, const Wide& b)
    {
        for (int i = kLimbs - 1; i >= 0; --i)
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

    std::array<std::uint32_t, kLimbs> limbs_{};
};

}   // namespace

HRESULT VarCyFromR8(double dblIn, CY* pcyOut) { return CyFromFloating(dblIn, pcyOut); }

HRESULT VarCyFromR4(float fltIn, CY* pcyOut) { return CyFromFloating(fltIn, pcyOut); }

HRESULT VarCyFromI2(SHORT sIn, CY* pcyOut)
{
    if (!pcyOut)
        return E_INVALIDARG;
    pcyOut->int64 = std::int64_t(sIn) * kCyScale;
    return S_OK;
}

HRESULT VarCyFromI4(LONG lIn, CY* pcyOut)
{
    if (!pcyOut)
        return E_INVALIDARG;
    pcyOut->int64 = std::int64_t(lIn) * kCyScale;
    return S_OK;
}

HRESULT VarR8FromCy(CY cyIn, double* pdblOut)
{
    if (!pdblOut)
        return E_INVALIDARG;
    // Below 2^53 both numbers are exact doubles and one division rounds correctly.
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (cyIn.int64 > -kExact && cyIn.int64 < kExact)
        *pdblOut = static_cast<double>(cyIn.int64) / static_cast<double>(kCyScale);
    else
        *pdblOut = FloatingFromCy<double>(cyIn);
    return S_OK;
}

HRESULT VarR4FromCy(CY cyIn, float* pfltOut)
{
    if (!pfltOut)
        return E_INVALIDARG;
    *pfltOut = FloatingFromCy<float>(cyIn);
    return S_OK;
}

HRESULT VarI2FromCy(CY cyIn, SHORT* psOut) { return IntegerFromCy(cyIn, psOut); }

HRESULT VarI4FromCy(CY cyIn, LONG* plOut) { return IntegerFromCy(cyIn, plOut); }

HRESULT VarUI2FromCy(CY cyIn, USHORT* puiOut) { return IntegerFromCy(cyIn, puiOut); }

HRESULT VarUI2FromR4(float fltIn, USHORT* puiOut) { return IntegerFromFloating(fltIn, puiOut); }

HRESULT VarI4FromI8(LONGLONG i64In, LONG* plOut)
{
    if (!plOut)
        return E_INVALIDARG;
    if (i64In < std::numeric_limits<LONG>::min() || i64In > std::numeric_limits<LONG>::max())
        return DISP_E_OVERFLOW;
    *plOut = static_cast<LONG>(i64In);
    return S_OK;
}

HRESULT VarCyAdd(CY cyLeft, CY cyRight, CY* pcyResult)
{
    return pcyResult ? StoreCy(i128(cyLeft.int64) + cyRight.int64, pcyResult) : E_INVALIDARG;
}

HRESULT VarCySub(CY cyLeft, CY cyRight, CY* pcyResult)
{
    return pcyResult ? StoreCy(i128(cyLeft.int64) - cyRight.int64, pcyResult) : E_INVALIDARG;
}

HRESULT VarCyMul(CY cyLeft, CY cyRight, CY* pcyResult)
{
    if (!pcyResult)
        return E_INVALIDARG;
    // Two counts of ten-thousandths multiply into 10^-8 units: back to four places.
    const i128 product = i128(cyLeft.int64) * cyRight.int64;
    const u128 magnitude = product < 0 ? u128(0) - u128(product) : u128(product);
    return StoreCy(product < 0, DivideHalfEven(magnitude, kCyScale), pcyResult);
}

HRESULT VarDecFromCy(CY cyIn, DECIMAL* pdecOut)
{
    if (!pdecOut)
        return E_INVALIDARG;
    Decimal d;
    d.mantissa = Magnitude(cyIn.int64);
    d.scale = 4;
    d.negative = cyIn.int64 < 0;
    StoreDecimal(d, pdecOut);
    return S_OK;
}

HRESULT VarDecFromR8(double dblIn, DECIMAL* pdecOut)
{
    if (!pdecOut)
        return E_INVALIDARG;
    if (!std::isfinite(dblIn))
        return DISP_E_OVERFLOW;
    Decimal d;
    d.negative = std::signbit(dblIn);
    if (dblIn != 0) {
        // Fifteen significant digits: "d.dddddddddddddde+xx".
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(dblIn),
                                          std::chars_format::scientific, 14);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        std::uint64_t digits = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] != 'e'; ++i)
            if (text[i] != '.')
                digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
        int exponent = 0;
        std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0), text.data() + text.size(),
                        exponent);
        int scale = 14 - exponent;   // value = digits * 10^-scale
        u128 mantissa = digits;
        if (scale > kMaxDecimalScale) {
            const int cut = scale - kMaxDecimalScale;
            mantissa = cut > 16 ? 0 : DivideHalfEven(mantissa, Pow10(cut));
            scale = kMaxDecimalScale;
        } else if (scale < 0) {
            if (-scale > 15)   // 10^14 * 10^15 is already beyond 2^96
                return DISP_E_OVERFLOW;
            mantissa *= Pow10(-scale);
            scale = 0;
            if (mantissa >= kTwoTo96)
                return DISP_E_OVERFLOW;
        }
        d.mantissa = mantissa;
        d.scale = scale;
        DropTrailingZeros(d);
    }
    StoreDecimal(d, pdecOut);
    return S_OK;
}

HRESULT VarCyFromDec(const DECIMAL* pdecIn, CY* pcyOut)
{
    Decimal d;
    if (!pcyOut || !LoadDecimal(pdecIn, d))
        return E_INVALIDARG;
    const u128 tenThousandths = d.scale > 4 ? DivideHalfEven(d.mantissa, Pow10(d.scale - 4))
                                            : d.mantissa * Pow10(4 - d.scale);
    return StoreCy(d.negative, tenThousandths, pcyOut);
}

HRESULT VarDecMul(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult)
{
    Decimal a, b;
    if (!pdecResult || !LoadDecimal(pdecLeft, a) || !LoadDecimal(pdecRight, b))
        return E_INVALIDARG;
    const Wide product = Wide(a.mantissa) * Wide(b.mantissa);
    const int scale = a.scale + b.scale;
    // Keep as many places as fit: drop the fewest digits that bring the product within 96
    // bits and the scale within 28, rounding once from the exact product.
    for (int cut = scale > kMaxDecimalScale ? scale - kMaxDecimalScale : 0; cut <= scale; ++cut) {
        const Wide q = cut == 0 ? product : Wide::DivideHalfEven(product, Wide::Pow10(cut));
        if (q.FitsMantissa()) {
            Decimal r;
            r.mantissa = q.Low128();
            r.scale = r.mantissa == 0 ? 0 : scale - cut;
            r.negative = a.negative != b.negative;
            StoreDecimal(r, pdecResult);
            return S_OK;
        }
    }
    return DISP_E_OVERFLOW;
}

HRESULT VarDecDiv(const DECIMAL* pdecLeft, const DECIMAL* pdecRight, DECIMAL* pdecResult)
{
    Decimal a, b;
    if (!pdecResult || !LoadDecimal(pdecLeft, a) || !LoadDecimal(pdecRight, b))
        return E_INVALIDARG;
    if (b.mantissa == 0)
        return DISP_E_DIVBYZERO;
    // The quotient at the largest scale whose rounded mantissa fits in 96 bits.
    for (int scale = kMaxDecimalScale; scale >= 0; --scale) {
        // a / b * 10^scale = (ma * 10^(scale - sa + sb)) / mb
        const int power = scale - a.scale + b.scale;
        Wide numerator(a.mantissa), denominator(b.mantissa);
        if (power >= 0)
            numerator = numerator * Wide::Pow10(power);
        else
            denominator = denominator * Wide::Pow10(-power);
        const Wide q = Wide::DivideHalfEven(numerator, denominator);
        if (q.FitsMantissa()) {
            Decimal r;
            r.mantissa = q.Low128();
            r.scale = scale;
            r.negative = a.negative != b.negative;
            DropTrailingZeros(r);
            StoreDecimal(r, pdecResult);
            return S_OK;
        }
    }
    return DISP_E_OVERFLOW;
}

HRESULT VarBstrFromCy(CY cyIn, LCID /*lcid*/, ULONG /*dwFlags*/, std::string& out)
{
    std::string text = CyPlainText(cyIn);
    while (text.back() == '0')   // the four places end "xxxx": trailing zeros go, then the point
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    out = std::move(text);
    return S_OK;
}
