// Arithmetic on series or scalars: MAX, MIN, POW, MOD, CROSS and the one-argument functions
// (ABS … SGN, BARSCOUNT, BARSLAST, BARSSINCE). Failures are silent; results have the run's
// bar count. Operations that fail in floating point (SQRT(-1), LOG(0), overflow) give 0.
#include <cmath>
#include <numbers>

#include "formula/BuiltinsSupport.h"
#include "formula/gongsi.h"

namespace builtins {
namespace {

// Trigonometric arguments are taken in degrees: Sin(90) computes sin(π/2) = 1.
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Shared body of the two-operand functions: each argument may be a series or a scalar, and the
// result has the run's bar count. Operands are resolved before Result, so a target that is also an
// argument is copied first and still reads its old values.
template <double (*F)(double, double)>
bool Binary(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Operand(0) || !call.Operand(1)) return false;
  const int n = call.Bars();
  double* r = call.Result(n);
  if (!r) return false;
  ForEachBar(n, r, call.Op(0), call.Op(1), F);
  return true;
}

double Max(double a, double b) { return a > b ? a : b; }
double Min(double a, double b) { return a > b ? b : a; }
double Pow(double a, double b) { return Finite(std::pow(a, b)); }
// Remainder of the truncated values with the sign of A; a divisor of 0 gives 0.
double Mod(double a, double b) {
  // Saturating truncation keeps huge inputs defined; e.g. Mod(-7.5, 2) truncates to -7 % 2 and
  // gives -1, with the sign of A.
  const long long dividend = TruncInt64(a), divisor = TruncInt64(b);
  if (divisor == 0 || divisor == -1) return 0.0;  // -1: the remainder is 0 and INT64_MIN % -1 traps
  return static_cast<double>(dividend % divisor);
}

// CROSS(A,B): 1 at bar i when A was below B at bar i − 1 and is above it at bar i; e.g. A = 1, 3
// and B = 2, 2 give 0, 1. Equality on either bar gives 0.
bool Cross(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Operand(0) || !call.Operand(1)) return false;
  const int n = call.Bars();
  double* r = call.Result(n);
  if (!r) return false;
  const TOperand a = call.Op(0), b = call.Op(1);
  // Bar 0 has no previous bar, so it never crosses.
  if (n > 0) r[0] = 0.0;
  for (int i = 1; i < n; ++i) r[i] = a[i - 1] < b[i - 1] && a[i] > b[i] ? 1.0 : 0.0;
  return true;
}

// Shared body of the one-operand functions; Finite turns NaN and infinities into 0, so Sqrt(-1)
// and Exp(1000) give 0.
template <double (*F)(double)>
bool Unary(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Operand(0)) return false;
  const int n = call.Bars();
  double* r = call.Result(n);
  if (!r) return false;
  ForEachBar(n, r, call.Op(0), [](double x) { return Finite(F(x)); });
  return true;
}

double Abs(double x) { return std::fabs(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Log10(double x) { return std::log10(x); }
double Exp(double x) { return std::exp(x); }
double Sin(double x) { return std::sin(x * kRadiansPerDegree); }
double Cos(double x) { return std::cos(x * kRadiansPerDegree); }
double Tan(double x) { return std::tan(x * kRadiansPerDegree); }
double Asin(double x) { return std::asin(x * kRadiansPerDegree); }
double Acos(double x) { return std::acos(x * kRadiansPerDegree); }
double Atan(double x) { return std::atan(x * kRadiansPerDegree); }
double Reverse(double x) { return -x; }
double Ceiling(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
double IntPart(double x) { return std::trunc(x); }
double Not(double x) { return x == 0.0 ? 1.0 : 0.0; }
double Sign(double x) { return x > 0.0 ? 1.0 : (x == 0.0 ? 0.0 : -1.0); }

// Bar-position functions: R[i] from i and the bars before it.
enum class TPosition { Count, SinceLast, First };
// One loop for BARSCOUNT, BARSLAST and BARSSINCE; kKind is a template constant, so each
// instantiation keeps a single case. R[i] is written before X[i] is examined, so bar i's own value
// only affects later bars: for X = 0, 1, 0, 1, BARSLAST gives 0, 0, 1, 2.
template <TPosition kKind>
bool Position(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Operand(0)) return false;
  const int n = call.Bars();
  double* r = call.Result(n);
  if (!r) return false;
  const TOperand x = call.Op(0);
  int last = -1, first = -1;  // latest and first bar before i with X > 0
  for (int i = 0; i < n; ++i) {
    switch (kKind) {
      // BARSCOUNT counts bars from 1, whatever X holds.
      case TPosition::Count: r[i] = i + 1; break;
      case TPosition::SinceLast: r[i] = last >= 0 ? i - last : 0; break;
      case TPosition::First: r[i] = first >= 0 ? first : 0; break;
    }
    if (x[i] > 0.0) {
      last = i;
      if (first < 0) first = i;
    }
  }
  return true;
}

}  // namespace

// Built on the first call and kept; the names are lower case, the form in which BuiltinHandler
// looks them up.
const THandlerTable& ArithmeticHandlers() {
  static const THandlerTable kTable = {
      {"max", Binary<Max>},        {"min", Binary<Min>},
      {"pow", Binary<Pow>},        {"mod", Binary<Mod>},
      {"cross", Cross},            {"abs", Unary<Abs>},
      {"sqrt", Unary<Sqrt>},       {"log", Unary<Log10>},
      {"ln", Unary<Log10>},        {"exp", Unary<Exp>},
      {"sin", Unary<Sin>},         {"cos", Unary<Cos>},
      {"tan", Unary<Tan>},         {"asin", Unary<Asin>},
      {"acos", Unary<Acos>},       {"atan", Unary<Atan>},
      {"reverse", Unary<Reverse>}, {"ceiling", Unary<Ceiling>},
      {"floor", Unary<Floor>},     {"intpart", Unary<IntPart>},
      {"not", Unary<Not>},         {"sgn", Unary<Sign>},
      {"barscount", Position<TPosition::Count>},
      {"barslast", Position<TPosition::SinceLast>},
      {"barssince", Position<TPosition::First>}};
  return kTable;
}

}  // namespace builtins
