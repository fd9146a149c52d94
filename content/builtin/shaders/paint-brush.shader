{
  "name": "Paint/Brush",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_BrushTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [0, 0, 0, 1]},
    {"name": "_Size", "type": "range", "range": [1, 1000], "default": 300},
    {"name": "_UV", "type": "vector", "default": [-1, -1, 0, 0]}
  ],
  "passes": [{"name": "Stamp", "vertex": "vertex", "fragment": "fragment",
              "blend": ["SrcAlpha", "OneMinusSrcAlpha", "One", "OneMinusSrcAlpha"],
              "zTest": "Always", "zWrite": false, "cull": "Off"}]
}
--- common
// One brush stamp over the whole canvas: _BrushTex, tinted by _Color, _Size target pixels across,
// centred on _UV (0..1 texture coordinates). The stamp blends onto the target, which is the canvas
// the pass reads from, so the canvas is never sampled (nor copied) per stamp. _UV defaults off the
// canvas: a pass before any point has been placed leaves the canvas as it is.
--- vertex
in vec3 a_Position;
in vec2 a_TexCoord0;
uniform float _Size;
uniform vec4 _UV;
out vec2 v_brushUv;
void main() {
    // Linear in the canvas uv, so the brush's own coordinates are interpolated, not computed per
    // fragment: 0..1 across the brush, outside it elsewhere.
    vec2 scale = tv_ScreenParams.xy / max(_Size, 1.0);
    v_brushUv = (a_TexCoord0 - _UV.xy) * scale + 0.5;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
uniform sampler2D _BrushTex;
uniform vec4 _Color;
in vec2 v_brushUv;
out vec4 fragColor;
void main() {
    if (any(lessThan(v_brushUv, vec2(0.0))) || any(greaterThan(v_brushUv, vec2(1.0)))) {
        discard;
    }
    fragColor = texture(_BrushTex, v_brushUv) * _Color;
}
