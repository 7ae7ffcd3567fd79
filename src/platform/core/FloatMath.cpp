// The single-precision functions of the C math library, for every part of the program: ours,
// glm's, tweeny's and Bullet's. Each is evaluated in double precision and rounded to float once.
//
// Why: the C libraries of the desktop (glibc) and the browser (musl) compute sinf, atan2f and the
// rest with different algorithms, each within about one unit in the last place, so the same
// seeded round drifts apart by a bit here and there and ends differently. Through double
// precision both give the correctly rounded float, except when the exact value lies within a
// double's last bit of a halfway point between two floats (about one argument in 2^29), so the
// desktop, the browser and the tests agree. Defining these names here takes the place of the C
// library's own: the linker binds every call, including the prebuilt libraries', to these.
//
// Built without the compiler's built-in math and without the precompiled header (see
// CMakeLists.txt), so that the calls below stay calls to the double-precision functions; the
// C library's headers are left out on purpose, since they declare these names themselves.
extern "C" {

double sin(double);
double cos(double);
double tan(double);
double asin(double);
double acos(double);
double atan(double);
double atan2(double, double);
double exp(double);
double exp2(double);
double log(double);
double log2(double);
double log10(double);
double pow(double, double);

float sinf(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
float cosf(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
float tanf(float x) { return static_cast<float>(tan(static_cast<double>(x))); }
void sincosf(float x, float* s, float* c) {
    *s = sinf(x);
    *c = cosf(x);
}
float asinf(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
float acosf(float x) { return static_cast<float>(acos(static_cast<double>(x))); }
float atanf(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
float atan2f(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
float expf(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
float exp2f(float x) { return static_cast<float>(exp2(static_cast<double>(x))); }
float logf(float x) { return static_cast<float>(log(static_cast<double>(x))); }
float log2f(float x) { return static_cast<float>(log2(static_cast<double>(x))); }
float log10f(float x) { return static_cast<float>(log10(static_cast<double>(x))); }
float powf(float x, float y) {
    return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // extern "C"
