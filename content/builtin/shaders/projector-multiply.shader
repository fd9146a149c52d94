{
  "name": "Projector/Multiply",
  "queue": "Transparent",
  "properties": [
    {"name": "_ShadowTex", "type": "texture", "default": "white"},
    {"name": "_Projector", "type": "matrix"}
  ],
  "passes": [{
    "name": "Multiply", "vertex": "vertex", "fragment": "fragment",
    "blend": ["DstColor", "Zero"], "zWrite": false, "zTest": "LEqual", "colorMask": "RGB"
  }]
}
--- vertex
// The same position expression as the shaders that drew the surface, so the depth test matches.
in vec3 a_Position;
uniform mat4 _Projector;
out vec4 v_projected;
void main() {
    vec4 local = tv_SkinMatrix() * vec4(a_Position, 1.0);
    v_projected = _Projector * local;
    gl_Position = tv_MatrixMVP * local;
}
--- fragment
// The texture multiplies what is below inside the projector's frustum; outside it nothing changes.
uniform sampler2D _ShadowTex;
in vec4 v_projected;
out vec4 fragColor;
void main() {
    vec3 p = v_projected.xyz / v_projected.w;
    bool inside = v_projected.w > 0.0 && all(greaterThanEqual(p, vec3(0.0))) && all(lessThanEqual(p, vec3(1.0)));
    fragColor = inside ? texture(_ShadowTex, p.xy) : vec4(1.0);
}
