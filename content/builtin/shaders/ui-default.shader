{
  "name": "UI/Default",
  "queue": "Transparent",
  "properties": [
    {"name": "_MainTex", "type": "texture", "default": "white"},
    {"name": "_Color", "type": "color", "default": [1, 1, 1, 1]},
    {"name": "_ClipRect", "type": "vector", "default": [-32767, -32767, 32767, 32767]}
  ],
  "keywords": ["UI_CLIP_RECT", "UI_ALPHACLIP"],
  "passes": [{
    "name": "Default", "vertex": "vertex", "fragment": "fragment",
    "blend": ["SrcAlpha", "OneMinusSrcAlpha", "One", "OneMinusSrcAlpha"],
    "zTest": "Always", "zWrite": false, "cull": "Off"
  }]
}
--- vertex
in vec3 a_Position;
in vec4 a_Color;
in vec2 a_TexCoord0;
uniform vec4 _Color;
uniform vec4 _MainTex_ST;
out vec4 v_color;
out vec2 v_uv;
out vec2 v_local;
void main() {
    v_color = a_Color * _Color;
    v_uv = a_TexCoord0 * _MainTex_ST.xy + _MainTex_ST.zw;
    v_local = a_Position.xy;
    gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0);
}
--- fragment
uniform sampler2D _MainTex;
uniform vec4 _ClipRect;
in vec4 v_color;
in vec2 v_uv;
in vec2 v_local;
out vec4 fragColor;
void main() {
    vec4 color = texture(_MainTex, v_uv) * v_color;
#ifdef UI_CLIP_RECT
    // The clip rect is in the canvas space the vertices are in: xMin, yMin, xMax, yMax.
    vec2 inside = step(_ClipRect.xy, v_local) * step(v_local, _ClipRect.zw);
    color.a *= inside.x * inside.y;
#endif
#ifdef UI_ALPHACLIP
    if (color.a < 0.001) discard;
#endif
    fragColor = color;
}
