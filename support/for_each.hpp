// TOV_FOR_EACH(m, (a, b), (c, d), ...) expands to m(a, b) m(c, d) ...
// Used to expand the declarative tables whose rows carry member lists.
#pragma once

#define TOV_PARENS ()
#define TOV_EXPAND(...) TOV_EXPAND4(TOV_EXPAND4(TOV_EXPAND4(TOV_EXPAND4(__VA_ARGS__))))
#define TOV_EXPAND4(...) TOV_EXPAND3(TOV_EXPAND3(TOV_EXPAND3(TOV_EXPAND3(__VA_ARGS__))))
#define TOV_EXPAND3(...) TOV_EXPAND2(TOV_EXPAND2(TOV_EXPAND2(TOV_EXPAND2(__VA_ARGS__))))
#define TOV_EXPAND2(...) TOV_EXPAND1(TOV_EXPAND1(TOV_EXPAND1(TOV_EXPAND1(__VA_ARGS__))))
#define TOV_EXPAND1(...) __VA_ARGS__

#define TOV_FOR_EACH(macro, ...) __VA_OPT__(TOV_EXPAND(TOV_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define TOV_FOR_EACH_HELPER(macro, a1, ...) macro a1 __VA_OPT__(TOV_FOR_EACH_AGAIN TOV_PARENS(macro, __VA_ARGS__))
#define TOV_FOR_EACH_AGAIN() TOV_FOR_EACH_HELPER
