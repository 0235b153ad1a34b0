#ifdef GL_ES
precision highp float;
#endif
varying vec2 textureOut;
uniform sampler2D tex_y;
uniform sampler2D tex_u;
uniform sampler2D tex_v;
uniform int hdv;
uniform float peak_luminance;

vec3 pqToLinear(vec3 value)
{
    const float m1 = 0.1593017578125;
    const float m2 = 78.84375;
    const float c1 = 0.8359375;
    const float c2 = 18.8515625;
    const float c3 = 18.6875;
    vec3 p = pow(max(value, vec3(0.0)), vec3(1.0 / m2));
    return pow(max(p - c1, vec3(0.0)) / (c2 - c3 * p), vec3(1.0 / m1));
}

float bt709(float x)
{
    if (x <= 0.0)
        return 0.0;
    if (x < 0.018053968510807)
        return 4.5 * x;
    return 1.09929682680944 * pow(x, 0.45) - 0.09929682680944;
}

void main(void)
{
    float y = texture2D(tex_y, textureOut).r - 0.065;
    float u = texture2D(tex_u, textureOut).r - 0.5;
    float v = texture2D(tex_v, textureOut).r - 0.5;
    vec3 rgb;
    if (hdv != 1) {
        rgb = vec3(1.164 * y + 1.596 * v,
                   1.164 * y - 0.391 * u - 0.813 * v,
                   1.164 * y + 2.018 * u);
    } else {
        rgb = vec3(1.164 * y + 1.679 * v,
                   1.164 * y - 0.187 * u - 0.650 * v,
                   1.164 * y + 2.142 * u);
        rgb = pqToLinear(rgb) * (10000.0 / peak_luminance);
        float sig = max(max(rgb.r, rgb.g), max(rgb.b, 1e-6));
        float mapped = sig > 0.05 ? pow(sig / 0.4, 1.0 / 1.8)
                                  : sig * pow(0.05 / 0.4, 1.0 / 1.8) / 0.05;
        rgb *= mapped / sig;
        rgb = vec3(bt709(rgb.r), bt709(rgb.g), bt709(rgb.b));
    }
    gl_FragColor = vec4(rgb, 1.0);
}
