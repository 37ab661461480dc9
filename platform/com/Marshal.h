// Marshaling of interface calls between a proxy (client) and a stub (server).
//
// The serializer: values and records travel as their exact bytes (records are packed, so
// their bytes are the record), a BSTR as its byte length and its bytes, an array as its
// element count and its elements. A reader never reads past its bytes: every read says
// whether the bytes were there.
//
// The description of a method, written once per method of an interface and used by both
// its proxy and its stub:
//
//   using MImprimir = MethodMarshal<&IFoo::Imprimir, InRecord<DEF_X>, Out<std::int32_t>, OutText<256>>;
//   using IFooMethods = MethodList<MImprimir, ...>;           // in slot order from slot 3
//
// One kind per parameter, in order:
//   In<T>              a value or record passed by value
//   InRecord<T>        T* to one record the method reads (must not be null)
//   InArray<T, I>      T* to the elements the method reads; their count is parameter I
//                      (a count below 0 is 0); null only with a count of 0
//   InText<N>          char* to a text area of N bytes the method reads (bytes up to the
//                      first NUL travel, the rest arrives as NULs)
//   InBstr             a BSTR the method reads (its bytes; null stays null)
//   Out<T>             T* to one value or record the method writes (must not be null); the
//                      method gets zeroed storage
//   OutArray<T, I>     T* to the elements the method writes; their count is parameter I
//   OutText<N>         char* to a text area of N bytes the method writes
//   OutBstr            BSTR* the method sets; the caller frees what it gets
// A null pointer where one is required fails at the proxy with RPC_X_NULL_REF_POINTER and
// nothing is sent; bytes that do not fit the description fail with RPC_X_BAD_STUB_DATA.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

constexpr HRESULT RPC_X_NULL_REF_POINTER_HR = MAKE_HRESULT_CODE(0x800706F4u);   // a required pointer is null
constexpr HRESULT RPC_X_BAD_STUB_DATA_HR = MAKE_HRESULT_CODE(0x800706F7u);      // marshaled bytes do not fit
constexpr HRESULT RPC_S_PROCNUM_OUT_OF_RANGE_HR = MAKE_HRESULT_CODE(0x800706D1u);   // no such slot

namespace qk::com {

// The most bytes one call's arguments or results may take (the transport's limit).
constexpr std::size_t kMaxMarshaledBytes = std::size_t{256} << 20;

template <class T>
concept Marshalable = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

class MarshalWriter {
public:
    explicit MarshalWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // GCC 12, optimizing, takes the growth path of a byte vector's insert for a write into
        // a region of size 0 ("writing 1 or more bytes ... overflows the destination") in every
        // caller it inlines this into: a false report of that compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
        out_.insert(out_.end(), bytes, bytes + size);
#pragma GCC diagnostic pop
    }
    template <Marshalable T>
    void Value(const T& value)
    {
        Bytes(&value, sizeof(T));
    }
    void Count(std::size_t count) { Value(static_cast<std::uint32_t>(count)); }
    // Byte length then bytes; a null BSTR is the length 0xFFFFFFFF.
    void Bstr(BSTR text)
    {
        if (!text) {
            Value(kNullBstr);
            return;
        }
        const UINT length = SysStringByteLen(text);
        Value(static_cast<std::uint32_t>(length));
        Bytes(text, length);
    }
    std::size_t Size() const { return out_.size(); }
    // Room for `size` more bytes, so that a reply written in many pieces grows once.
    void Reserve(std::size_t size) { out_.reserve(out_.size() + size); }
    // Writes over bytes already written, from `at` (a size or count known only later);
    // nothing past what was written.
    template <Marshalable T>
    void Overwrite(std::size_t at, const T& value)
    {
        if (at <= out_.size() && sizeof(T) <= out_.size() - at)
            std::memcpy(out_.data() + at, &value, sizeof(T));
    }
    // What was written from `at` on.
    std::span<const std::uint8_t> From(std::size_t at) const { return std::span(out_).subspan(at); }
    // Drops what was written from `at` on.
    void Truncate(std::size_t at) { out_.resize(std::min(at, out_.size())); }

    static constexpr std::uint32_t kNullBstr = 0xFFFFFFFFu;

private:
    std::vector<std::uint8_t>& out_;
};

class MarshalReader {
public:
    explicit MarshalReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Bytes(void* data, std::size_t size)
    {
        if (size > Remaining())
            return false;
        if (size > 0)
            std::memcpy(data, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }
    template <Marshalable T>
    bool Value(T& value)
    {
        return Bytes(&value, sizeof(T));
    }
    // A count of elements of `elementSize` bytes that the remaining bytes can hold.
    bool Count(std::uint32_t& count, std::size_t elementSize)
    {
        return Value(count) && std::size_t{count} * elementSize <= Remaining();
    }
    // A new BSTR (or null) that the caller frees.
    bool Bstr(BSTR& text)
    {
        text = nullptr;
        std::uint32_t length = 0;
        if (!Value(length))
            return false;
        if (length == MarshalWriter::kNullBstr)
            return true;
        if (length > Remaining())
            return false;
        text = SysAllocStringByteLen(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return text != nullptr;
    }
    // Passes over `size` bytes (false, and nothing passed, when fewer remain).
    bool Skip(std::size_t size)
    {
        if (size > Remaining())
            return false;
        pos_ += size;
        return true;
    }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

namespace marshal_detail {

// The count parameter of an array: an integer, below 0 taken as 0.
template <class T>
std::uint32_t CountValue(const T& count)
{
    static_assert(std::is_integral_v<T>, "an array's count parameter is an integer");
    if constexpr (std::is_signed_v<T>)
        if (count < 0)
            return 0;
    return static_cast<std::uint32_t>(count);
}

// Elements of `size` bytes that may be asked for: the results must fit in one message.
inline bool CountFits(std::uint32_t count, std::size_t size)
{
    return std::size_t{count} * size <= kMaxMarshaledBytes;
}

}   // namespace marshal_detail

// Every kind has: Param (the C++ parameter), Slot (the stub's storage), and
//   Check(param, params)            proxy: S_OK or why the call cannot be made
//   PutIn(writer, param, params)    proxy: the [in] part
//   GetIn(reader, slot, slots)      stub: reads the [in] part into the slot
//   Arg(slot)                       stub: what the method is passed
//   PutOut(writer, slot)            stub: the [out] part
//   GetOut(reader, param, params)   proxy: reads the [out] part into the caller's storage
// `params` and `slots` are tuples of all the method's parameters and slots (for counts).
struct NoOut {
    template <class S>
    static void PutOut(MarshalWriter&, S&)
    {
    }
    template <class P, class Ps>
    static bool GetOut(MarshalReader&, P, const Ps&)
    {
        return true;
    }
};
struct NoIn {
    template <class P, class Ps>
    static void PutIn(MarshalWriter&, P, const Ps&)
    {
    }
};
struct NoCheck {
    template <class P, class Ps>
    static HRESULT Check(P, const Ps&)
    {
        return S_OK;
    }
};
struct RequiresPointer {
    template <class P, class Ps>
    static HRESULT Check(P pointer, const Ps&)
    {
        return pointer ? S_OK : RPC_X_NULL_REF_POINTER_HR;
    }
};

template <Marshalable T>
struct In : NoOut, NoCheck {
    using Param = T;
    using Slot = T;
    template <class Ps>
    static void PutIn(MarshalWriter& w, const T& value, const Ps&)
    {
        w.Value(value);
    }
    template <class Ss>
    static bool GetIn(MarshalReader& r, Slot& slot, const Ss&)
    {
        return r.Value(slot);
    }
    static T Arg(Slot& slot) { return slot; }
};

template <Marshalable T>
struct InRecord : NoOut, RequiresPointer {
    using Param = T*;
    using Slot = T;
    template <class Ps>
    static void PutIn(MarshalWriter& w, const T* record, const Ps&)
    {
        w.Value(*record);
    }
    template <class Ss>
    static bool GetIn(MarshalReader& r, Slot& slot, const Ss&)
    {
        return r.Value(slot);
    }
    static T* Arg(Slot& slot) { return &slot; }
};

template <Marshalable T, std::size_t CountIndex>
struct InArray : NoOut {
    using Param = T*;
    struct Slot {
        bool given = false;
        std::vector<T> elements;
    };
    template <class Ps>
    static HRESULT Check(const T* elements, const Ps& params)
    {
        return elements || marshal_detail::CountValue(std::get<CountIndex>(params)) == 0 ? S_OK
                                                                                          : RPC_X_NULL_REF_POINTER_HR;
    }
    template <class Ps>
    static void PutIn(MarshalWriter& w, const T* elements, const Ps& params)
    {
        const std::uint32_t count = elements ? marshal_detail::CountValue(std::get<CountIndex>(params)) : 0;
        w.Value(static_cast<std::uint8_t>(elements != nullptr));
        w.Count(count);
        w.Bytes(elements, std::size_t{count} * sizeof(T));
    }
    template <class Ss>
    static bool GetIn(MarshalReader& r, Slot& slot, const Ss& slots)
    {
        std::uint8_t given = 0;
        std::uint32_t count = 0;
        if (!r.Value(given) || given > 1 || !r.Count(count, sizeof(T)))
            return false;
        // The elements are exactly the count the method will be given.
        if (count != marshal_detail::CountValue(std::get<CountIndex>(slots)) || (!given && count != 0))
            return false;
        slot.given = given != 0;
        slot.elements.resize(std::max<std::size_t>(count, 1));   // a pointer even for no element
        return r.Bytes(slot.elements.data(), std::size_t{count} * sizeof(T));
    }
    static T* Arg(Slot& slot) { return slot.given ? slot.elements.data() : nullptr; }
};

template <std::size_t N>
struct InText : NoOut, RequiresPointer {
    using Param = char*;
    using Slot = std::array<char, N>;
    template <class Ps>
    static void PutIn(MarshalWriter& w, const char* text, const Ps&)
    {
        const std::size_t length = ::strnlen(text, N);
        w.Count(length);
        w.Bytes(text, length);
    }
    template <class Ss>
    static bool GetIn(MarshalReader& r, Slot& slot, const Ss&)
    {
        std::uint32_t length = 0;
        slot.fill(0);
        return r.Count(length, 1) && length <= N && r.Bytes(slot.data(), length);
    }
    static char* Arg(Slot& slot) { return slot.data(); }
};

struct InBstr : NoOut, NoCheck {
    using Param = BSTR;
    using Slot = qk::Bstr;
    template <class Ps>
    static void PutIn(MarshalWriter& w, BSTR text, const Ps&)
    {
        w.Bstr(text);
    }
    template <class Ss>
    static bool GetIn(MarshalReader& r, Slot& slot, const Ss&)
    {
        BSTR text = nullptr;
        const bool ok = r.Bstr(text);
        slot.Attach(text);
        return ok;
    }
    static BSTR Arg(Slot& slot) { return slot.get(); }
};

template <Marshalable T>
struct Out : NoIn, RequiresPointer {
    using Param = T*;
    using Slot = T;   // value-initialised: zeroed
    template <class Ss>
    static bool GetIn(MarshalReader&, Slot&, const Ss&)
    {
        return true;
    }
    static T* Arg(Slot& slot) { return &slot; }
    static void PutOut(MarshalWriter& w, Slot& slot) { w.Value(slot); }
    template <class Ps>
    static bool GetOut(MarshalReader& r, T* value, const Ps&)
    {
        return r.Value(*value);
    }
};

template <Marshalable T, std::size_t CountIndex>
struct OutArray : NoIn {
    using Param = T*;
    using Slot = std::vector<T>;
    template <class Ps>
    static HRESULT Check(const T* elements, const Ps& params)
    {
        const std::uint32_t count = marshal_detail::CountValue(std::get<CountIndex>(params));
        if (!marshal_detail::CountFits(count, sizeof(T)))
            return E_OUTOFMEMORY;
        return elements || count == 0 ? S_OK : RPC_X_NULL_REF_POINTER_HR;
    }
    template <class Ss>
    static bool GetIn(MarshalReader&, Slot& slot, const Ss& slots)
    {
        const std::uint32_t count = marshal_detail::CountValue(std::get<CountIndex>(slots));
        if (!marshal_detail::CountFits(count, sizeof(T)))
            return false;
        slot.assign(std::max<std::size_t>(count, 1), T{});
        slot.resize(count);   // storage stays, so data() is a pointer even for no element
        return true;
    }
    static T* Arg(Slot& slot) { return slot.data(); }
    static void PutOut(MarshalWriter& w, Slot& slot)
    {
        w.Count(slot.size());
        w.Bytes(slot.data(), slot.size() * sizeof(T));
    }
    template <class Ps>
    static bool GetOut(MarshalReader& r, T* elements, const Ps& params)
    {
        std::uint32_t count = 0;
        return r.Count(count, sizeof(T)) && count == marshal_detail::CountValue(std::get<CountIndex>(params)) &&
               r.Bytes(elements, std::size_t{count} * sizeof(T));
    }
};

template <std::size_t N>
struct OutText : NoIn, RequiresPointer {
    using Param = char*;
    using Slot = std::array<char, N>;   // zeroed
    template <class Ss>
    static bool GetIn(MarshalReader&, Slot&, const Ss&)
    {
        return true;
    }
    static char* Arg(Slot& slot) { return slot.data(); }
    static void PutOut(MarshalWriter& w, Slot& slot) { w.Bytes(slot.data(), N); }
    template <class Ps>
    static bool GetOut(MarshalReader& r, char* text, const Ps&)
    {
        return r.Bytes(text, N);
    }
};

struct OutBstr : NoIn, RequiresPointer {
    using Param = BSTR*;
    using Slot = qk::Bstr;
    template <class Ss>
    static bool GetIn(MarshalReader&, Slot&, const Ss&)
    {
        return true;
    }
    static BSTR* Arg(Slot& slot) { return &slot; }
    static void PutOut(MarshalWriter& w, Slot& slot) { w.Bstr(slot.get()); }
    template <class Ps>
    static bool GetOut(MarshalReader& r, BSTR* text, const Ps&)
    {
        return r.Bstr(*text);
    }
};

// ---- Methods ---------------------------------------------------------------------------

template <class M>
struct MethodTraits;
template <class I, class... P>
struct MethodTraits<HRESULT (I::*)(P...)> {
    using Interface = I;
    using Params = std::tuple<P...>;
};

// One method: its member and the kind of each parameter.
template <auto Method, class... Kinds>
struct MethodMarshal {
    using Traits = MethodTraits<decltype(Method)>;
    using Interface = typename Traits::Interface;
    static_assert(std::is_same_v<typename Traits::Params, std::tuple<typename Kinds::Param...>>,
                  "one kind per parameter, of the parameter's type");

    // Proxy side: checks and marshals the arguments, calls through `send`
    // (HRESULT(const std::vector<uint8_t>& args, std::vector<uint8_t>& results)) and unmarshals
    // what came back into the caller's storage. Results are read only when the method ran
    // (its results are not empty).
    template <class Send>
    static HRESULT Call(Send&& send, typename Kinds::Param... args)
    {
        return CallWith(std::forward<Send>(send), std::index_sequence_for<Kinds...>{}, args...);
    }

    // Stub side: unmarshals the arguments, runs the method on `object`, marshals the results.
    static HRESULT Invoke(Interface* object, MarshalReader& args, MarshalWriter& results)
    {
        return InvokeWith(object, args, results, std::index_sequence_for<Kinds...>{});
    }

private:
    template <class Send, std::size_t... Is>
    static HRESULT CallWith(Send&& send, std::index_sequence<Is...>, typename Kinds::Param... args)
    {
        [[maybe_unused]] const auto params = std::make_tuple(args...);
        HRESULT hr = S_OK;
        ((hr = SUCCEEDED(hr) ? Kinds::Check(std::get<Is>(params), params) : hr), ...);
        if (FAILED(hr))
            return hr;
        std::vector<std::uint8_t> in;
        MarshalWriter writer(in);
        (Kinds::PutIn(writer, std::get<Is>(params), params), ...);
        if (in.size() > kMaxMarshaledBytes)
            return E_OUTOFMEMORY;
        std::vector<std::uint8_t> out;
        hr = send(in, out);
        if (out.empty())
            return hr;
        MarshalReader reader(out);
        const bool read = (Kinds::GetOut(reader, std::get<Is>(params), params) && ...);
        return read && reader.AtEnd() ? hr : RPC_X_BAD_STUB_DATA_HR;
    }

    template <std::size_t... Is>
    static HRESULT InvokeWith(Interface* object, MarshalReader& args, MarshalWriter& results,
                              std::index_sequence<Is...>)
    {
        [[maybe_unused]] std::tuple<typename Kinds::Slot...> slots{};
        const bool read = (Kinds::GetIn(args, std::get<Is>(slots), slots) && ...);
        if (!read || !args.AtEnd())
            return RPC_X_BAD_STUB_DATA_HR;
        const HRESULT hr = (object->*Method)(Kinds::Arg(std::get<Is>(slots))...);
        (Kinds::PutOut(results, std::get<Is>(slots)), ...);
        return hr;
    }
};

// The methods of an interface in slot order, from slot 3 (after IUnknown's three).
template <class... Methods>
struct MethodList {
    static constexpr std::uint32_t kFirstSlot = 3;
    static constexpr std::uint32_t kSlotEnd = kFirstSlot + sizeof...(Methods);

    template <class M>
    static constexpr std::uint32_t SlotOf()
    {
        constexpr bool same[] = {std::is_same_v<M, Methods>...};
        for (std::uint32_t i = 0; i < sizeof...(Methods); ++i)
            if (same[i])
                return kFirstSlot + i;
        throw "the method is not in the list";
    }

    // Runs slot `slot` of `object` (the interface's pointer).
    template <class I>
    static HRESULT Invoke(I* object, std::uint32_t slot, MarshalReader& args, MarshalWriter& results)
    {
        using Stub = HRESULT (*)(I*, MarshalReader&, MarshalWriter&);
        static constexpr Stub kStubs[] = {&Methods::Invoke...};
        if (slot < kFirstSlot || slot >= kSlotEnd)
            return RPC_S_PROCNUM_OUT_OF_RANGE_HR;
        return kStubs[slot - kFirstSlot](object, args, results);
    }
};

}   // namespace qk::com
