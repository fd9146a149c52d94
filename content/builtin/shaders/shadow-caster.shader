{
  "name": "Effects/ShadowCaster",
  "queue": "Transparent",
  "properties": [],
  "passes": [{"name": "Depth", "vertex": "vertex", "fragment": "fragment", "zWrite": false, "zTest": "Always"}]
}
--- common
// What a shadow camera draws for a caster: its depth in the camera, 24 bits packed into RGB (the
// shadow target is 8 bits per channel and has no depth buffer). Clear the target to white: 1.0, the
// far plane, which shadows nothing. Put casters on a layer only the shadow camera draws. Without a
// depth buffer the last write wins, so casters sit in the transparent queue, drawn back to front:
// the nearest caster ends on top, and projectors leave them alone.
--- vertex
in vec3 a_Position;
void main() {
    gl_Position = tv_MatrixMVP * tv_SkinMatrix() * vec4(a_Position, 1.0);
}
--- fragment
out vec4 fragColor;
void main() {
    float v = floor(clamp(gl_FragCoord.z, 0.0, 1.0) * 16777215.0);
    float r = floor(v / 65536.0);
    float g = floor((v - r * 65536.0) / 256.0);
    float b = v - r * 65536.0 - g * 256.0;
    fragColor = vec4(vec3(r, g, b) / 255.0, 1.0);
}
