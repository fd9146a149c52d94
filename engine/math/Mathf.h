#pragma once

#include <cstdint>
#include <limits>

// Scalar helpers with the rounding, clamping and wrap rules the game's scripts and components
// were written against.
namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
// The smallest positive float (a denormal).
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);

float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
// 0 when a == b (no division by zero), otherwise clamped to 0..1.
float InverseLerp(float a, float b, float value);
float MoveTowards(float current, float target, float maxDelta);

// t wrapped into 0..length (never negative, even for negative t).
float Repeat(float t, float length);
// Back and forth between 0 and length.
float PingPong(float t, float length);

// Shortest signed difference between two angles in degrees, in -180..180.
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);

// Hermite smoothing of t (clamped) between from and to.
float SmoothStep(float from, float to, float t);

// Equal within a relative tolerance of 1e-6 (absolute floor of 8 * Epsilon near zero).
bool Approximately(float a, float b);

// 1 for zero and positive values, -1 for negative ones (never 0).
float Sign(float value);

// Critically damped step of current towards target. currentVelocity is read and updated;
// smoothTime is roughly the time to reach the target (at least 0.0001); the change per second is
// capped at maxSpeed; the result never overshoots target. A deltaTime of 0 leaves current where it
// is (and the velocity unchanged).
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// The same for angles in degrees, taking the short way round.
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime);

// Halves round to the even neighbour (2.5 -> 2, 3.5 -> 4): banker's rounding.
float Round(float value);
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);

// Smallest power of two >= value; 0 for values <= 0 (and INT_MAX above 2^30, where none fits).
int NextPowerOfTwo(int value);
int ClosestPowerOfTwo(int value);
// False for zero and negative values (zero is not a power of two).
bool IsPowerOfTwo(int value);

// The sRGB transfer curve, per channel value in 0..1.
float GammaToLinear(float value);
float LinearToGamma(float value);

}  // namespace engine::Mathf
