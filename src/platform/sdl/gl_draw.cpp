/*
 * Draws the renderer's triangles straight through OpenGL inside an SDL renderer's own context,
 * with the vignette worked out per pixel in a shader. open() gives an object only where SDL runs
 * on its OpenGL backend and both programs build; otherwise it returns null. A frame runs begin(),
 * then any of clip(), clear(), fill() and draw(), then end(): begin() saves SDL's GL state and
 * end() puts it back, so SDL must not draw in between. Impl holds the GL entry points, the saved
 * state and a copy of what was last set, which lets draw() skip calls that change nothing.
 */
#include "platform/sdl/gl_draw.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/engine/log.h"
#include "platform/sdl/atlas.h"
#include "platform/sdl/screen_layer.h"

namespace wyr::sdl {

namespace {

// Two programs from one source: plain (what SDL's own shader does: software GL fills such draws
// on a fast path of its own, so a frame without the vignette keeps it), and with the vignette. Its
// darkness (as ScreenLayer::vignetteTexels has it) grows with the squared distance from the
// view's centre in screen-shaped units: that offset is linear in the position, so the vertices
// give it and the fragment squares it.
const char* kVertex = R"(
attribute vec2 aPos;
attribute vec4 aColour;
attribute vec2 aUv;
uniform vec2 uScale;
uniform vec2 uUvScale;
varying vec4 vColour;
varying vec2 vUv;
#ifdef VIGNETTE
uniform vec4 uVigMap;
varying vec2 vQ;
#endif
void main() {
    vColour = aColour;
    vUv = aUv * uUvScale;
#ifdef VIGNETTE
    vQ = (aPos - uVigMap.xy) * uVigMap.zw;
#endif
    gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
}
)";

// The vertex colour multiplies the texel, then the colour is mixed towards the vignette's and
// alpha is left alone. With vQ = (0.6, 0.5) and a strength of 0.5 the mix is 0.61 * 0.5 = 0.305.
// The min stops the darkening at full strength once the squared distance passes 1.
const char* kFragment = R"(
uniform sampler2D uTex;
varying vec4 vColour;
varying vec2 vUv;
#ifdef VIGNETTE
uniform vec4 uVignette;
varying vec2 vQ;
#endif
void main() {
    vec4 c = vColour * texture2D(uTex, vUv);
#ifdef VIGNETTE
    c.rgb = mix(c.rgb, uVignette.rgb, min(dot(vQ, vQ), 1.0) * uVignette.a);
#endif
    gl_FragColor = c;
}
)";

// The programs' defines, by index.
const char* const kDefines[2] = {"#version 110\n", "#version 110\n#define VIGNETTE 1\n"};

// Fn is deduced from the member passed in, so the cast takes its type from the declaration; the
// name string has to match that member, as the compiler cannot check it.
template <class Fn>
bool load(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    return fn != nullptr;
}

}  // namespace

// What GlDraw keeps out of its header: GL functions, programs, frame uniforms, SDL's saved state
// and the current blend, clip and texture scale.
struct GlDraw::Impl {
    SDL_Renderer* r = nullptr;
    int outW = 0, outH = 0;

    // Null until loadAll() fills them. open() drops the whole Impl if one is missing, so the
    // methods call them without checks.
    void(APIENTRY* Enable)(GLenum) = nullptr;
    void(APIENTRY* Disable)(GLenum) = nullptr;
    GLboolean(APIENTRY* IsEnabled)(GLenum) = nullptr;
    void(APIENTRY* GetIntegerv)(GLenum, GLint*) = nullptr;
    void(APIENTRY* GetFloatv)(GLenum, GLfloat*) = nullptr;
    void(APIENTRY* Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void(APIENTRY* Clear)(GLbitfield) = nullptr;
    void(APIENTRY* DrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;
    void(APIENTRY* EnableClientState)(GLenum) = nullptr;
    void(APIENTRY* DisableClientState)(GLenum) = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate = nullptr;
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC Uniform1i = nullptr;
    PFNGLUNIFORM2FPROC Uniform2f = nullptr;
    PFNGLUNIFORM4FPROC Uniform4f = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC DisableVertexAttribArray = nullptr;

    // The chain stops at the first function not found and leaves the later pointers null, so after
    // false no GL call may go through this Impl.
    bool loadAll() {
        return load(Enable, "glEnable") && load(Disable, "glDisable") &&
               load(IsEnabled, "glIsEnabled") && load(GetIntegerv, "glGetIntegerv") &&
               load(GetFloatv, "glGetFloatv") && load(Scissor, "glScissor") &&
               load(Viewport, "glViewport") && load(ClearColor, "glClearColor") &&
               load(Clear, "glClear") && load(DrawElements, "glDrawElements") &&
               load(EnableClientState, "glEnableClientState") &&
               load(DisableClientState, "glDisableClientState") &&
               load(BlendFuncSeparate, "glBlendFuncSeparate") &&
               load(ActiveTexture, "glActiveTexture") && load(BindBuffer, "glBindBuffer") &&
               load(CreateShader, "glCreateShader") && load(ShaderSource, "glShaderSource") &&
               load(CompileShader, "glCompileShader") && load(GetShaderiv, "glGetShaderiv") &&
               load(GetShaderInfoLog, "glGetShaderInfoLog") &&
               load(DeleteShader, "glDeleteShader") && load(CreateProgram, "glCreateProgram") &&
               load(AttachShader, "glAttachShader") &&
               load(BindAttribLocation, "glBindAttribLocation") &&
               load(LinkProgram, "glLinkProgram") && load(GetProgramiv, "glGetProgramiv") &&
               load(GetProgramInfoLog, "glGetProgramInfoLog") &&
               load(DeleteProgram, "glDeleteProgram") && load(UseProgram, "glUseProgram") &&
               load(GetUniformLocation, "glGetUniformLocation") && load(Uniform1i, "glUniform1i") &&
               load(Uniform2f, "glUniform2f") && load(Uniform4f, "glUniform4f") &&
               load(VertexAttribPointer, "glVertexAttribPointer") &&
               load(EnableVertexAttribArray, "glEnableVertexAttribArray") &&
               load(DisableVertexAttribArray, "glDisableVertexAttribArray");
    }

    // Plain, and with the vignette.
    struct Program {
        // 0 means no program was created, which the cleanup in open() tests.
        GLuint id = 0;
        // GL ignores a uniform set at location -1, so a name the linked program lacks does no
        // harm.
        GLint uScale = -1, uUvScale = -1, uTex = -1, uVigMap = -1, uVignette = -1;
    };
    // Indexed like kDefines: 0 is plain, 1 has the vignette. build(), use() and warmStep() rely on
    // that order.
    Program programs[2];
    // The program use() last bound, or null when GL may hold another one; null makes the next
    // use() bind and set uniforms afresh.
    Program* current = nullptr;

    // Returns the shader's id, or 0 after logging the driver's message; a failed shader is deleted
    // here, so the caller has nothing to free for it.
    GLuint compile(GLenum type, const char* prefix, const char* body) {
        GLuint s = CreateShader(type);
        // GL joins the two strings in order, so the prefix with its #version line comes before any
        // other code, as GLSL demands.
        const char* src[2] = {prefix, body};
        ShaderSource(s, 2, src, nullptr);
        CompileShader(s);
        GLint ok = 0;
        GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zeroed and passed one byte short, so the text ends in a null even if the driver
            // writes nothing or cuts a long message.
            char msg[512] = {};
            GetShaderInfoLog(s, sizeof msg - 1, nullptr, msg);
            log::warning(std::string("GL draw: shader does not compile: ") + msg);
            DeleteShader(s);
            return 0;
        }
        return s;
    }

    // Compiles and links one program and looks up its uniforms. On a false return
    // programs[index].id may still name a program that did not link; open() deletes it.
    bool build(int index) {
        Program& p = programs[index];
        GLuint vs = compile(GL_VERTEX_SHADER, kDefines[index], kVertex),
               fs = compile(GL_FRAGMENT_SHADER, kDefines[index], kFragment);
        // One shader may have compiled while the other failed; the good one is freed here since no
        // program owns it yet.
        if (!vs || !fs) {
            if (vs) DeleteShader(vs);
            if (fs) DeleteShader(fs);
            return false;
        }
        // The id is stored before linking so that the caller can delete the program if the link
        // fails.
        GLuint program = p.id = CreateProgram();
        AttachShader(program, vs);
        AttachShader(program, fs);
        // Generic attribute 0 stands for the vertex position in a compatibility context.
        BindAttribLocation(program, 0, "aPos");
        // Bindings take effect at link time, so they must come before LinkProgram. The numbers
        // match the arrays that begin() enables and draw() points at the vertices.
        BindAttribLocation(program, 1, "aColour");
        BindAttribLocation(program, 2, "aUv");
        LinkProgram(program);
        // An attached shader is only marked for deletion and goes when its program does, so this
        // holds for a good link and a failed one alike.
        DeleteShader(vs);
        DeleteShader(fs);
        GLint ok = 0;
        GetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char msg[512] = {};
            GetProgramInfoLog(program, sizeof msg - 1, nullptr, msg);
            log::warning(std::string("GL draw: shader does not link: ") + msg);
            return false;
        }
        // Locations are known only after a successful link. The plain program has no uVigMap or
        // uVignette, so those two come back as -1.
        p.uScale = GetUniformLocation(program, "uScale");
        p.uUvScale = GetUniformLocation(program, "uUvScale");
        p.uTex = GetUniformLocation(program, "uTex");
        p.uVigMap = GetUniformLocation(program, "uVigMap");
        p.uVignette = GetUniformLocation(program, "uVignette");
        return true;
    }

    // The frame's uniforms, given to whichever program is in use.
    float scale[2] = {1, 1}, vigMap[4] = {0, 0, 0, 0}, vignette[4] = {0, 0, 0, 0};
    // Set by begin() for the whole frame; pick() reads it to choose the program, and use() to set
    // the strength.
    bool vignetteOn = false;
    // The program the frame calls for, its uniforms up to date.
    void pick() { use(vignetteOn ? 1 : 0); }
    // Uniform values belong to a program, so a switch sends the scale and texture unit again.
    // begin() clears `current`, which is how a new output size reaches the program. The -1 pair
    // makes the next draw() send uUvScale too.
    void use(int index) {
        Program& p = programs[index];
        if (current != &p) {
            current = &p;
            UseProgram(p.id);
            Uniform2f(p.uScale, scale[0], scale[1]);
            Uniform1i(p.uTex, 0);
            uvW = uvH = -1;
        }
        if (index == 0) return;
        Uniform4f(p.uVigMap, vigMap[0], vigMap[1], vigMap[2], vigMap[3]);
        // warmStep() can run the vignette program in a frame without a vignette; strength 0 then
        // leaves colours unchanged.
        const float strength = vignetteOn ? vignette[3] : 0.f;
        Uniform4f(p.uVignette, vignette[0], vignette[1], vignette[2], strength);
    }

    // SDL's state, as it left it, for end().
    struct Saved {
        // Filled by begin() and read by end(); the initial values are placeholders that begin()
        // overwrites.
        GLint program = 0, activeTexture = GL_TEXTURE0, arrayBuffer = 0, elementBuffer = 0;
        GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcA = GL_ONE, blendDstA = GL_ZERO;
        GLint viewport[4] = {0, 0, 0, 0}, scissor[4] = {0, 0, 0, 0};
        GLfloat clearColour[4] = {0, 0, 0, 0};
        bool blend = false, scissorTest = false, vertexArray = false, colourArray = false,
             texArray = false;
    } saved;

    // Software GL compiles a shader variant for each blend and sampling it meets (filter, and
    // whether the texture's sides are powers of two), several ms each: a scene's first frame
    // would pay for the ones it brings. One is drawn a frame, off the target, until all are in.
    static constexpr int kWarmTextures = 4;  // linear, nearest; 2 x 2, then 3 x 3
    // Made by open(); an entry is null if its creation failed or once the warm-up has finished
    // with it.
    SDL_Texture* warmTex[kWarmTextures] = {};
    int warmNext = 0;
    static constexpr int kWarmSteps = 2 * 2 * kWarmTextures;  // each program, both blends
    // The step number picks the combination: its lowest bit the blend, the next two the texture,
    // the rest the program. Step 13 gives blending on, texture (13 / 2) % 4 = 2, which is 3 x 3
    // linear, and program 13 / 8 = 1, the vignette. The 16 steps take one frame each, and a step
    // whose texture is missing is used up without a draw.
    void warmStep(GlDraw& d) {
        if (warmNext >= kWarmSteps) return;
        const int step = warmNext++;
        SDL_Texture* t = warmTex[(step / 2) % kWarmTextures];
        if (!t) return;
        SDL_SetTextureBlendMode(t, step % 2 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        use(step / (2 * kWarmTextures));
        // Negative positions fall outside the viewport: with a width of 800, x = -8 maps to -8 *
        // 0.0025 - 1 = -1.02. The draw still goes through the driver's set-up but fills no pixel.
        const SDL_Vertex v[3] = {{{-8, -8}, {255, 255, 255, 255}, {0, 0}},
                                 {{-4, -8}, {255, 255, 255, 255}, {1, 0}},
                                 {{-8, -4}, {255, 255, 255, 255}, {0, 1}}};
        const int idx[3] = {0, 1, 2};
        d.draw(t, v, 3, idx, 3);
        // The step may have bound the other program, so the frame's own is put back before the
        // caller draws.
        pick();
        if (warmNext == kWarmSteps)
            for (SDL_Texture*& w : warmTex) {
                // Nulled after destruction so that the destructor does not free them a second
                // time.
                if (w) SDL_DestroyTexture(w);
                w = nullptr;
            }
    }
    SDL_Texture* white = nullptr;  // for draws without a texture

    // Ours, to skip calls that change nothing.
    int blendMode = -1;
    // The scale last sent as uUvScale; -1 matches no real texture, so it forces the next draw() to
    // send it.
    float uvW = -1, uvH = -1;
    // Kept in SDL's terms, with y growing downwards from the top; applyClip() turns it over for
    // GL.
    SDL_Rect clipRect{0, 0, 0, 0};
    bool clipOn = false;

    void applyClip() {
        if (!clipOn) {
            Disable(GL_SCISSOR_TEST);
            return;
        }
        Enable(GL_SCISSOR_TEST);
        // GL measures the scissor from the bottom edge: with outH = 600, a clip at y = 100 and h =
        // 50 starts at 600 - 100 - 50 = 450.
        Scissor(clipRect.x, outH - clipRect.y - clipRect.h, clipRect.w, clipRect.h);
    }

    // Skips GL if the mode is the one last set. That holds only while nothing else touches the
    // blend state, so begin() resets blendMode to -1 after SDL has had its turn.
    void blend(SDL_BlendMode mode) {
        if (blendMode == static_cast<int>(mode)) return;
        blendMode = static_cast<int>(mode);
        if (mode == SDL_BLENDMODE_NONE) {
            Disable(GL_BLEND);
            return;
        }
        Enable(GL_BLEND);
        // SDL's own factors for its blend modes, alpha kept as SDL keeps it.
        switch (mode) {
            // ADD puts the source, scaled by its alpha, on top of the target; MOD multiplies the
            // target by the source colour. Both leave the target's alpha as it was, and every
            // other mode gets ordinary alpha blending.
            case SDL_BLENDMODE_ADD:
                BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case SDL_BLENDMODE_MOD:
                BlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
                break;
            default:
                BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                  GL_ONE_MINUS_SRC_ALPHA);
        }
    }
};

// Null means this way of drawing is not available and leaves nothing behind: each failed exit
// after the programs are built frees what was made. `r` is kept but not owned.
std::unique_ptr<GlDraw> GlDraw::open(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (!r || SDL_GetRendererInfo(r, &info) != 0 || std::strcmp(info.name, "opengl") != 0)
        return nullptr;
    SDL_RenderFlush(r);
    if (!SDL_GL_GetCurrentContext()) return nullptr;
    // Without non-power-of-two textures SDL's are rectangle textures, which sampler2D cannot read.
    if (!SDL_GL_ExtensionSupported("GL_ARB_texture_non_power_of_two")) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->r = r;
    if (!impl->loadAll()) return nullptr;
    GLint before = 0;
    impl->GetIntegerv(GL_CURRENT_PROGRAM, &before);
    // If the plain program fails the second is not tried, and its id stays 0 for the cleanup
    // below.
    const bool built = impl->build(0) && impl->build(1);
    impl->UseProgram(static_cast<GLuint>(before));
    if (!built) {
        for (const Impl::Program& p : impl->programs)
            if (p.id) impl->DeleteProgram(p.id);
        return nullptr;
    }
    // Nine texels cover the largest texture made here, 3 x 3; the smaller ones read only the first
    // four or the first. All bits set is opaque white in any channel order.
    const uint32_t white[9] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
    impl->white = SDL_CreateTexture(r, Atlas::kFormat, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!impl->white) {
        for (const Impl::Program& p : impl->programs) impl->DeleteProgram(p.id);
        return nullptr;
    }
    SDL_UpdateTexture(impl->white, nullptr, white, 4);
    // fill() draws with this texture and relies on the mode to overwrite the target. A draw()
    // without a texture takes the renderer's mode instead.
    SDL_SetTextureBlendMode(impl->white, SDL_BLENDMODE_NONE);
    for (int i = 0; i < Impl::kWarmTextures; ++i) {
        // Entries 0 and 1 are 2 x 2, entries 2 and 3 are 3 x 3; even ones are linear and odd ones
        // nearest.
        const int side = i < 2 ? 2 : 3;
        SDL_Texture*& t = impl->warmTex[i];
        t = SDL_CreateTexture(r, Atlas::kFormat, SDL_TEXTUREACCESS_STATIC, side, side);
        // The warm-up only saves time later, so a missing texture does not make open() fail.
        if (!t) continue;
        SDL_UpdateTexture(t, nullptr, white, side * 4);
        SDL_SetTextureScaleMode(t, i % 2 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    return std::unique_ptr<GlDraw>(new GlDraw(std::move(impl)));
}

GlDraw::GlDraw(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Must run before the SDL renderer is destroyed, since that frees the renderer's textures too. The
// programs are deleted only while a context is current, as GL calls need one.
GlDraw::~GlDraw() {
    for (SDL_Texture* w : impl_->warmTex)
        if (w) SDL_DestroyTexture(w);
    if (impl_->white) SDL_DestroyTexture(impl_->white);
    if (SDL_GL_GetCurrentContext())
        for (const Impl::Program& p : impl_->programs) impl_->DeleteProgram(p.id);
}

// Takes GL over from SDL for a target of outW x outH pixels. The flush comes first: SDL queues its
// draws, and they must reach the target before ours and settle the state that is saved next.
void GlDraw::begin(int outW, int outH, const Vignette& v) {
    Impl& g = *impl_;
    SDL_RenderFlush(g.r);
    g.outW = outW;
    g.outH = outH;
    Impl::Saved& s = g.saved;
    g.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    g.GetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    g.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    g.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
    g.GetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
    g.GetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
    g.GetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcA);
    g.GetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstA);
    g.GetIntegerv(GL_VIEWPORT, s.viewport);
    g.GetIntegerv(GL_SCISSOR_BOX, s.scissor);
    g.GetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour);
    s.blend = g.IsEnabled(GL_BLEND);
    s.scissorTest = g.IsEnabled(GL_SCISSOR_TEST);
    s.vertexArray = g.IsEnabled(GL_VERTEX_ARRAY);
    s.colourArray = g.IsEnabled(GL_COLOR_ARRAY);
    s.texArray = g.IsEnabled(GL_TEXTURE_COORD_ARRAY);

    g.ActiveTexture(GL_TEXTURE0);
    // With a buffer bound, GL would read the pointers given in draw() as offsets into it; unbound,
    // they are plain addresses in memory.
    g.BindBuffer(GL_ARRAY_BUFFER, 0);
    g.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Enabled arrays are read at every draw, and SDL's still point at its own vertex data, so they
    // are switched off.
    g.DisableClientState(GL_VERTEX_ARRAY);
    g.DisableClientState(GL_COLOR_ARRAY);
    g.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    g.EnableVertexAttribArray(0);
    g.EnableVertexAttribArray(1);
    g.EnableVertexAttribArray(2);
    g.Viewport(0, 0, outW, outH);
    // Turns pixels into GL's range of 2 units: at a width of 800 the factor is 0.0025, so x = 400
    // lands on 0, the middle. The max avoids dividing by zero for an empty output.
    g.scale[0] = 2.f / static_cast<float>(std::max(outW, 1));
    g.scale[1] = 2.f / static_cast<float>(std::max(outH, 1));
    g.vignetteOn = v.bucket > 0;
    const float k = ScreenLayer::reach(v.bucket);
    // The view's centre, then factors that make the offset k at the middle of each side whatever
    // the view's shape: for w = 800 and k = 0.5, 400 * (2 * 0.5 / 800) = 0.5. A corner then has
    // the squared distance 2 * k * k.
    g.vigMap[0] = static_cast<float>(v.view.x) + static_cast<float>(v.view.w) / 2;
    g.vigMap[1] = static_cast<float>(v.view.y) + static_cast<float>(v.view.h) / 2;
    g.vigMap[2] = 2 * k / static_cast<float>(std::max(v.view.w, 1));
    g.vigMap[3] = 2 * k / static_cast<float>(std::max(v.view.h, 1));
    g.vignette[0] = v.colour.r / 255.f;
    g.vignette[1] = v.colour.g / 255.f;
    g.vignette[2] = v.colour.b / 255.f;
    g.vignette[3] = v.colour.a / 255.f;
    g.current = nullptr;  // SDL's program is in use
    g.pick();
    // SDL may have changed the blending since the last frame, so the first draw has to set it
    // again.
    g.blendMode = -1;
    g.clipOn = false;
    g.applyClip();
    // Last, because it goes through draw() and needs the arrays, viewport and program set above.
    g.warmStep(*this);
}

// Gives SDL back the state begin() saved. SDL remembers what it set and skips calls it thinks
// needless, so a value left changed here would spoil its later draws.
void GlDraw::end() {
    Impl& g = *impl_;
    const Impl::Saved& s = g.saved;
    // Left enabled, these arrays would have GL read the last draw's vertices, which the caller may
    // have freed by then.
    g.DisableVertexAttribArray(0);
    g.DisableVertexAttribArray(1);
    g.DisableVertexAttribArray(2);
    if (s.vertexArray) g.EnableClientState(GL_VERTEX_ARRAY);
    if (s.colourArray) g.EnableClientState(GL_COLOR_ARRAY);
    if (s.texArray) g.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    g.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    g.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(s.elementBuffer));
    g.ActiveTexture(static_cast<GLenum>(s.activeTexture));
    g.UseProgram(static_cast<GLuint>(s.program));
    // Restored even when blending was off, as SDL may turn it on again without resending the
    // factors.
    g.BlendFuncSeparate(static_cast<GLenum>(s.blendSrcRgb), static_cast<GLenum>(s.blendDstRgb),
                        static_cast<GLenum>(s.blendSrcA), static_cast<GLenum>(s.blendDstA));
    if (s.blend)
        g.Enable(GL_BLEND);
    else
        g.Disable(GL_BLEND);
    g.Scissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    if (s.scissorTest)
        g.Enable(GL_SCISSOR_TEST);
    else
        g.Disable(GL_SCISSOR_TEST);
    g.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    g.ClearColor(s.clearColour[0], s.clearColour[1], s.clearColour[2], s.clearColour[3]);
}

// Null lifts the clip. The rectangle is copied, in output pixels from the top left, and holds
// until the next call or the next begin().
void GlDraw::clip(const SDL_Rect* r) {
    impl_->clipOn = r != nullptr;
    if (r) impl_->clipRect = *r;
    impl_->applyClip();
}

void GlDraw::clear(SDL_Color c) {
    Impl& g = *impl_;
    // A GL clear obeys the scissor, so it is lifted to reach the whole target and then set back
    // from clipOn and clipRect.
    g.Disable(GL_SCISSOR_TEST);
    g.ClearColor(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
    g.Clear(GL_COLOR_BUFFER_BIT);
    g.applyClip();
}

// Overwrites the rectangle whatever the current clip, vignette or blend mode; the clip and the
// frame's program are back in place on return.
void GlDraw::fill(const SDL_Rect& r, SDL_Color c) {
    // Two triangles, not a scissored clear: software GL clears part of a target with a shader
    // of its own, compiled at the first one (about 5 ms).
    Impl& g = *impl_;
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y),
                x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
    const SDL_Vertex v[4] = {
        {{x0, y0}, c, {0, 0}}, {{x1, y0}, c, {0, 0}}, {{x1, y1}, c, {0, 0}}, {{x0, y1}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    // Plain opaque colour, outside the view's vignette.
    g.use(0);
    // applyClip() works from the member, so the flag is kept aside and cleared while the fill is
    // drawn.
    const bool clipOn = g.clipOn;
    g.clipOn = false;
    g.applyClip();
    draw(g.white, v, 4, idx, 6);
    g.pick();
    g.clipOn = clipOn;
    g.applyClip();
}

// Needs begin() to have run. GL reads the vertices and indices from the caller's memory during the
// call, so they need not outlive it. Indices must lie in 0 to count - 1; nothing here checks them.
void GlDraw::draw(SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices,
                  int indexCount) {
    Impl& g = *impl_;
    if (count <= 0 || indexCount <= 0) return;
    // The mode comes from the texture, or from the renderer's draw setting when there is none.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    float uvW = 1, uvH = 1;
    if (t)
        SDL_GetTextureBlendMode(t, &mode);
    else
        SDL_GetRenderDrawBlendMode(g.r, &mode);
    // Without a texture, one white texel: the vertex colours as they are, blended as SDL would.
    if (SDL_GL_BindTexture(t ? t : g.white, &uvW, &uvH) != 0) return;
    g.blend(mode);
    // Sends the scale only when it differs and stores the new pair within the same call. It
    // belongs to the bound program, which is why use() resets it on a switch.
    if (uvW != g.uvW || uvH != g.uvH) g.Uniform2f(g.current->uUvScale, g.uvW = uvW, g.uvH = uvH);
    const auto* base = reinterpret_cast<const char*>(v);
    constexpr GLsizei stride = sizeof(SDL_Vertex);
    g.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(SDL_Vertex, position));
    // GL_TRUE maps the colour bytes 0 to 255 onto 0 to 1, as the shader expects.
    g.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(SDL_Vertex, color));
    g.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(SDL_Vertex, tex_coord));
    // The int indices are read as unsigned values of the same size, which is the same number for
    // any index that is not negative.
    g.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, indices);
}

}  // namespace wyr::sdl
