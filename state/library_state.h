#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// One global of a library: whether it holds its value from the start of the program, how to put
// that value back, and how to change it (for the check that the library's reset puts back every
// global it has). A global that belongs to the process rather than to one run (a descriptor
// made once, a count of live objects) is kept: the reset leaves it, and says why.
struct LibraryGlobal {
    const char* library = nullptr;
    const char* name = nullptr;
    const void* address = nullptr;
    std::function<bool()> atStart;
    std::function<void()> restore;
    std::function<void()> change;
    const char* keptBecause = nullptr;
};

// The globals of a file, registered with their libraries when the program starts. Declared
// after the globals of its file, so that what each holds then is its start value:
//   const LibraryGlobals kSerialPortGlobals{
//       StateOf("talven_link", "g_portName", g_portName), ...};
class LibraryGlobals {
public:
    LibraryGlobals(std::initializer_list<LibraryGlobal> globals);
    LibraryGlobals(const LibraryGlobals&) = delete;
    LibraryGlobals& operator=(const LibraryGlobals&) = delete;
};

// Every global registered, in the order of registration.
const std::vector<LibraryGlobal>& AllLibraryGlobals();
// The addresses of the LibraryGlobals objects themselves (they are globals too, and no state).
const std::vector<const void*>& LibraryGlobalsRegistrations();
// Puts every global of the library back as at start, the last registered first.
void RestoreLibraryGlobals(const char* library);

namespace library_state_detail {

template <typename T> struct IsUniquePtr : std::false_type {};
template <typename T> struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};
template <typename T> struct IsAtomic : std::false_type {};
template <typename T> struct IsAtomic<std::atomic<T>> : std::true_type {};
template <typename T> struct IsFunction : std::false_type {};
template <typename R, typename... A> struct IsFunction<std::function<R(A...)>> : std::true_type {};
template <typename T> struct QPointerTo {};
template <typename T> struct QPointerTo<QPointer<T>> { using type = T; };

// An object for a QPointer global to point at while the check has changed it; one for the
// program's life, made when first asked for.
template <typename T> T* StandIn() {
    static T* const standIn = new T;
    return standIn;
}

// A list, vector or map: empty at start, and empty again after the reset.
template <typename T>
concept Container = !std::is_same_v<T, QString> && requires(T value) {
    value.empty();
    value.clear();
};

template <typename T>
concept Changeable = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> ||
    std::is_same_v<T, QString>;

// A value other than the one given, for the kinds of globals the libraries keep.
template <Changeable T> T Changed(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return !value;
    else if constexpr (std::is_enum_v<T>)
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(value) + 1);
    else if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(value + 1);
    else if constexpr (std::is_pointer_v<T>)
        // Never followed: the reset puts the start value back before anything runs.
        return value ? nullptr : reinterpret_cast<T>(alignof(std::max_align_t));
    else
        return value + QLatin1Char('#');
}

// Adds an element to an empty container.
template <typename T> void AddOne(T& container) {
    if constexpr (requires { container.emplace_back(); })
        container.emplace_back();
    else
        container.try_emplace(typename T::key_type{});
}

} // namespace library_state_detail

// The registration of a global of the library, from its value now (its start value). Plain
// values, QPointer, containers and unique_ptr (both empty at start), atomics and std::function
// are known; a value of another type brings its own change (and an operator==).
template <typename T>
LibraryGlobal StateOf(const char* library, const char* name, T& value,
                      std::type_identity_t<std::function<void(T&)>> change = {}) {
    using namespace library_state_detail;
    LibraryGlobal global{library, name, &value, {}, {}, {}, nullptr};
    if constexpr (IsUniquePtr<T>::value) {
        global.atStart = [&value] { return !value; };
        global.restore = [&value] { value.reset(); };
        if constexpr (std::is_default_constructible_v<typename T::element_type>)
            global.change = [&value] { value = std::make_unique<typename T::element_type>(); };
    } else if constexpr (IsAtomic<T>::value) {
        const auto start = value.load();
        global.atStart = [&value, start] { return value.load() == start; };
        global.restore = [&value, start] { value.store(start); };
        global.change = [&value, start] { value.store(Changed(start)); };
    } else if constexpr (IsFunction<T>::value) {
        const bool set = static_cast<bool>(value);
        global.atStart = [&value, set] { return static_cast<bool>(value) == set; };
        global.restore = [&value, start = value] { value = start; };
        if (!set)
            global.change = [&value] {
                value = [](auto&&...) -> typename T::result_type {
                    if constexpr (!std::is_void_v<typename T::result_type>)
                        return {};
                };
            };
    } else if constexpr (Container<T>) {
        if (!value.empty())
            qFatal("%s of %s: a list, vector or map must be empty at start", name, library);
        global.atStart = [&value] { return value.empty(); };
        global.restore = [&value] { value = T{}; };
        global.change = [&value] { AddOne(value); };
    } else {
        global.atStart = [&value, start = value] { return value == start; };
        global.restore = [&value, start = value] { value = start; };
        if (change)
            global.change = [&value, change] { change(value); };
        else if constexpr (Changeable<T>)
            global.change = [&value] { value = Changed(value); };
        else if constexpr (requires { typename QPointerTo<T>::type; })
            global.change = [&value] { value = StandIn<typename QPointerTo<T>::type>(); };
    }
    return global;
}

// A global the library's reset leaves as it is, and why.
inline LibraryGlobal KeptState(const char* library, const char* name, const void* address,
                               const char* because) {
    return LibraryGlobal{library, name, address, {}, {}, {}, because};
}
