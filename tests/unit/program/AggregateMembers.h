/*
 * Counts a struct's members at compile time by trying brace initialisation with ever more
 * placeholder values, then binds that many names to the object and calls the visitor on each in
 * turn. memberCount drives the count through detail::bracesTake, which only asks whether a brace
 * list of a given length would compile. forEachMember takes that count and picks the one branch
 * whose structured binding has exactly that many names. The count and the branch are both fixed
 * during compilation; at run time the visitor is called once per member and nothing is kept
 * between calls.
 */
#pragma once

#include <cstddef>
#include <utility>

// Visits every member of a plain struct in declaration order, without naming them, so a check
// over all members keeps covering the ones added later. Aggregates of up to 32 members with
// no base class; a struct outside those fails to compile.
namespace aggregate {

namespace detail {

// Converts to any member type; only ever used unevaluated.
struct AnyMember {
    // A single templated conversion lets one placeholder fill a slot of any type in a brace list,
    // so the probe asks only how many slots there are, never what types they hold. Having no
    // definition is enough because the requires-expression below never evaluates it.
    template <class T>
    operator T() const;
};

// True when T can be brace-initialised from as many placeholders as the sequence has indices;
// void(I) throws each index away, so the indices only set the length. For index_sequence<0, 1, 2>
// the tested expression is T{AnyMember{}, AnyMember{}, AnyMember{}}.
template <class T, std::size_t... I>
constexpr bool bracesTake(std::index_sequence<I...>) {
    // A requires-expression turns an ill-formed initialisation into false instead of a compile
    // error, which is what lets memberCount probe one past the last member and stop there.
    return requires {
        T{(void(I), AnyMember{})...};
    };
}

}  // namespace detail

// How many members braces can initialise: the number of members of a plain struct.
template <class T, std::size_t N = 0>
constexpr std::size_t memberCount() {
    // Aggregate initialisation accepts fewer initialisers than members but not more, so every
    // length up to the real count compiles and the first failing length is one past it. For the
    // three-member struct in the wiring test, lengths 1, 2 and 3 succeed and 4 fails, so the call
    // with N = 3 returns 3.
    if constexpr (detail::bracesTake<T>(std::make_index_sequence<N + 1>{})) {
        // Each step is a new instantiation, so the recursion is one level deeper than the member
        // count; an empty struct already fails at length 1 and yields 0.
        return memberCount<T, N + 1>();
    } else {
        return N;
    }
}

// Calls visit with an lvalue reference to each member of object, first to last, so the visitor may
// read or change members in place. T must be a type a structured binding can take apart: all
// non-static data members public and declared in the same class.
template <class T, class Visit>
void forEachMember(T& object, Visit&& visit) {
    // The count selects the branch below, so a member added to the struct changes which binding is
    // used without any edit here.
    constexpr std::size_t N = memberCount<T>();
    // Zero and anything above 32 are refused because no branch exists for them; without this
    // assertion such a struct would compile and silently visit nothing.
    static_assert(N >= 1 && N <= 32, "a plain struct of 1 to 32 members");
    // Only the branch taken by if constexpr is instantiated inside this template, so the bindings
    // with the wrong number of names in the other branches never have to compile.
    if constexpr (N == 1) {
        // auto& binds the names to the members of object itself, not to copies, so changes made by
        // visit reach the caller's struct.
        auto& [f1] = object;
        (visit(f1));
    } else if constexpr (N == 2) {
        // The comma operator inside the parentheses evaluates its operands left to right, which
        // fixes the visiting order to declaration order in every branch.
        auto& [f1, f2] = object;
        (visit(f1), visit(f2));
    } else if constexpr (N == 3) {
        auto& [f1, f2, f3] = object;
        (visit(f1), visit(f2), visit(f3));
    } else if constexpr (N == 4) {
        auto& [f1, f2, f3, f4] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4));
    } else if constexpr (N == 5) {
        auto& [f1, f2, f3, f4, f5] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5));
    } else if constexpr (N == 6) {
        auto& [f1, f2, f3, f4, f5, f6] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6));
    } else if constexpr (N == 7) {
        auto& [f1, f2, f3, f4, f5, f6, f7] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7));
    } else if constexpr (N == 8) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8));
    } else if constexpr (N == 9) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9));
    } else if constexpr (N == 10) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10));
    } else if constexpr (N == 11) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11));
    } else if constexpr (N == 12) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12));
    } else if constexpr (N == 13) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13));
    } else if constexpr (N == 14) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14));
    } else if constexpr (N == 15) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15));
    } else if constexpr (N == 16) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16));
    } else if constexpr (N == 17) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17));
    } else if constexpr (N == 18) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18));
    } else if constexpr (N == 19) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19));
    } else if constexpr (N == 20) {
        // The name list wraps from here on, but it must still hold exactly N names, since a
        // structured binding whose count differs from the struct's member count is ill-formed.
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20] =
            object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20));
    } else if constexpr (N == 21) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20,
               f21] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21));
    } else if constexpr (N == 22) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22));
    } else if constexpr (N == 23) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23));
    } else if constexpr (N == 24) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24));
    } else if constexpr (N == 25) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25));
    } else if constexpr (N == 26) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26));
    } else if constexpr (N == 27) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26, f27] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26), visit(f27));
    } else if constexpr (N == 28) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26, f27, f28] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26), visit(f27), visit(f28));
    } else if constexpr (N == 29) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26, f27, f28, f29] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26), visit(f27), visit(f28), visit(f29));
    } else if constexpr (N == 30) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26, f27, f28, f29, f30] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26), visit(f27), visit(f28), visit(f29), visit(f30));
    } else if constexpr (N == 31) {
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26, f27, f28, f29, f30, f31] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31));
    } else if constexpr (N == 32) {
        // The last branch: a larger struct needs another branch of this shape and a higher limit
        // in the static_assert together, or it stops at the assertion.
        auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
               f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32] = object;
        (visit(f1), visit(f2), visit(f3), visit(f4), visit(f5), visit(f6), visit(f7), visit(f8), visit(f9),
         visit(f10), visit(f11), visit(f12), visit(f13), visit(f14), visit(f15), visit(f16), visit(f17),
         visit(f18), visit(f19), visit(f20), visit(f21), visit(f22), visit(f23), visit(f24), visit(f25),
         visit(f26), visit(f27), visit(f28), visit(f29), visit(f30), visit(f31), visit(f32));
    }
}

}  // namespace aggregate
