// ARB program loading, the built-in vertex programs, parameters and attachment. Main thread.
#include "resources/programs.h"

#include <unistd.h>

#include <string_view>
#include <vector>

#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "core/gl_extensions.h"
#include "platform/platform.h"
#include "scene/object.h"

namespace tessary {

namespace {

// Emboss: texture set 1 is set 0 shifted towards the light (local parameter 0: light
// position in object space, shift scale in w); position-invariant.
constexpr const char *embossProgramText =
    "!!ARBvp1.0\n"
    "OPTION ARB_position_invariant;\n"
    "ATTRIB iPos   = vertex.position;\n"
    "PARAM mvp[4]  = { state.matrix.mvp };\n"
    "PARAM lPos    = program.local[0];\n"
    "OUTPUT oTex   = result.texcoord[1];\n"
    "TEMP tDist;\n"
    "ADD tDist, lPos, -iPos;\n"
    "DP3 tDist.w, tDist, tDist;\n"
    "RSQ tDist.w, tDist.w;\n"
    "MUL tDist, tDist, tDist.w;\n"
    "TEMP tOfs;\n"
    "MUL tOfs,tDist,lPos.w;\n"
    "ADD oTex,vertex.texcoord,tOfs;\n"
    "MOV oTex.w,1;\n"
    "MOV result.texcoord[0],vertex.texcoord[0];\n"
    "MOV result.color,vertex.color;\n"
    "END";

// Dot3: the tangent-space vector to light 0, packed as 0.5 + 0.5 x into the colour.
constexpr const char *dot3ProgramText =
    "!!ARBvp1.0\n"
    "ATTRIB iPos = vertex.position ;\n"
    "ATTRIB objS = vertex.texcoord[1];\n"
    "ATTRIB objT = vertex.color.secondary;\n"
    "PARAM mvinv[4] = { state.matrix.modelview.invtrans };\n"
    "PARAM mv[4] = { state.matrix.modelview };\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM lPosT = state.light[0].position;\n"
    "OUTPUT oPos = result.position;\n"
    "TEMP eyeS, eyeT , eyeBinorm, eyePos, L;\n"
    "ATTRIB objN = vertex.normal;\n"
    "DP4 oPos.x, mvp[0], iPos;\n"
    "DP4 oPos.y, mvp[1], iPos;\n"
    "DP4 oPos.z, mvp[2], iPos;\n"
    "DP4 oPos.w, mvp[3], iPos;\n"
    "DP3 eyeS.x, mvinv[0], objS;\n"
    "DP3 eyeS.y, mvinv[1], objS;\n"
    "DP3 eyeS.z, mvinv[2], objS;\n"
    "DP3 eyeT.x, mvinv[0], objT;\n"
    "DP3 eyeT.y, mvinv[1], objT;\n"
    "DP3 eyeT.z, mvinv[2], objT;\n"
    "DP3 eyeBinorm.x, mvinv[0], objN;\n"
    "DP3 eyeBinorm.y, mvinv[1], objN;\n"
    "DP3 eyeBinorm.z, mvinv[2], objN;\n"
    "DP4 eyePos.x, mv[0], iPos;\n"
    "DP4 eyePos.y, mv[1], iPos;\n"
    "DP4 eyePos.z, mv[2], iPos;\n"
    "DP4 eyePos.w, mv[3], iPos;\n"
    "ADD L, lPosT, -eyePos;\n"
    "DP3 L.w, L, L;\n"
    "RSQ L.w, L.w;\n"
    "MUL L, L, L.w;\n"
    "OUTPUT oColor = result.color;\n"
    "TEMP dist;\n"
    "ADD L, lPosT, -eyePos;\n"
    "DP3 L.w, L, L;\n"
    "RSQ L.w, L.w;\n"
    "RCP dist.w, L.w;\n"
    "MUL L, L, L.w;\n"
    "TEMP tangL;\n"
    "DP3 tangL.x, L, eyeS;\n"
    "DP3 tangL.y, L, eyeT;\n"
    "DP3 tangL.z, L, eyeBinorm;\n"
    "MAD oColor, tangL, .5, .5;\n"
    "MOV result.texcoord[0],vertex.texcoord[0];\n"
    "MOV result.texcoord[1],vertex.texcoord[0];\n"
    "END";

// Specular: the tangent-space half vector between light 0 and the eye, packed as
// 0.5 + 0.5 x into the colour.
constexpr const char *specularProgramText =
    "!!ARBvp1.0\n"
    "ATTRIB iPos = vertex.position;\n"
    "ATTRIB objS = vertex.texcoord[1];\n"
    "ATTRIB objT = vertex.color.secondary;\n"
    "PARAM mvinv[4] = { state.matrix.modelview.invtrans };\n"
    "PARAM mv[4] = { state.matrix.modelview };\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM lPosT = state.light[0].position;\n"
    "OUTPUT oPos = result.position;\n"
    "TEMP eyeS, eyeT , eyeBinorm, eyePos, L;\n"
    "ATTRIB objN = vertex.normal;\n"
    "DP4 oPos.x, mvp[0], iPos;\n"
    "DP4 oPos.y, mvp[1], iPos;\n"
    "DP4 oPos.z, mvp[2], iPos;\n"
    "DP4 oPos.w, mvp[3], iPos;\n"
    "DP3 eyeS.x, mvinv[0], objS;\n"
    "DP3 eyeS.y, mvinv[1], objS;\n"
    "DP3 eyeS.z, mvinv[2], objS;\n"
    "DP3 eyeT.x, mvinv[0], objT;\n"
    "DP3 eyeT.y, mvinv[1], objT;\n"
    "DP3 eyeT.z, mvinv[2], objT;\n"
    "DP3 eyeBinorm.x, mvinv[0], objN;\n"
    "DP3 eyeBinorm.y, mvinv[1], objN;\n"
    "DP3 eyeBinorm.z, mvinv[2], objN;\n"
    "DP4 eyePos.x, mv[0], iPos;\n"
    "DP4 eyePos.y, mv[1], iPos;\n"
    "DP4 eyePos.z, mv[2], iPos;\n"
    "DP4 eyePos.w, mv[3], iPos;\n"
    "OUTPUT oColor = result.color;\n"
    "DP4 eyePos.x, mv[0], iPos;\n"
    "DP4 eyePos.y, mv[1], iPos;\n"
    "DP4 eyePos.z, mv[2], iPos;\n"
    "DP4 eyePos.w, mv[3], iPos;\n"
    "ADD L, lPosT, -eyePos;\n"
    "DP3 L.w, L, L;\n"
    "RSQ L.w, L.w;\n"
    "MUL L, L, L.w;\n"
    "TEMP V, H;\n"
    "ADD V, 0, -eyePos;\n"
    "DP3 V.w, V, V;\n"
    "RSQ V.w, V.w;\n"
    "MUL V, V, V.w;\n"
    "ADD H, L, V;\n"
    "DP3 H.w, H, H;\n"
    "RSQ H.w, H.w;\n"
    "MUL H, H, H.w;\n"
    "TEMP tangH;\n"
    "DP3 tangH.x, H, eyeS;\n"
    "DP3 tangH.y, H, eyeT;\n"
    "DP3 tangH.z, H, eyeBinorm;\n"
    "MAD oColor, tangH, .5, .5;\n"
    "MOV result.texcoord[0],vertex.texcoord[0];\n"
    "MOV result.texcoord[1],vertex.texcoord[0];\n"
    "END";

// The three pointers tested are the ones compileProgram calls through, and calling a null one
// would crash. loadProgram and compileVertexProgram turn a false result into -1,
// setProgramParameter into doing nothing.
bool programEntryPointsLoaded() {
    return ext.glGenProgramsARB && ext.glBindProgramARB && ext.glProgramStringARB;
}

// Generates a program on target and gives it the text; true when GL accepted it. Errors
// left over from earlier calls are drained first so that they are not taken for this one.
bool compileProgram(GLenum target, const void *text, size_t length, GLuint &id) {
    // glGetError hands back one recorded error per call, so it is called until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The name is generated before the text is judged, so id is set even when the text is refused:
    // compileVertexProgram then deletes it, while loadProgram still returns it. The program stays
    // bound to target on return.
    ext.glGenProgramsARB(1, &id);
    ext.glBindProgramARB(target, id);
    ext.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(length), text);
    // The ARB program extensions raise GL_INVALID_OPERATION for a text that cannot be loaded, so
    // that code means refusal.
    return glGetError() != GL_INVALID_OPERATION;
}

}  // namespace

// Clears text first, so a failed read leaves it empty. The vertex file is chosen by its existence,
// not by being readable: when a vp file exists but is refused, the result is false and the fp file
// is not tried.
bool readProgramFile(const Engine &engine, const std::string &name, std::string &text) {
    text.clear();
    const std::string vertexPath = dataFilePath(engine, name, "vp");
    // Anything named like the vertex file decides, so that one that is refused says why.
    const std::string path = access(vertexPath.c_str(), F_OK) == 0 ? vertexPath : dataFilePath(engine, name, "fp");
    std::vector<uint8_t> bytes;
    if (!readDataFile(path, programFileLimit, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Searches the whole text, not just its start, and for the vertex marker first. A text that opens
// with "!!ARBfp1.0" and mentions "!!ARBvp" in a later comment is therefore taken as a vertex
// program.
ProgramKind programKind(std::string_view text) {
    if (text.find("!!ARBvp") != std::string_view::npos) return ProgramKind::vertex;
    if (text.find("!!ARBfp") != std::string_view::npos) return ProgramKind::fragment;
    return ProgramKind::none;
}

// Makes the engine's context current first, since compileProgram works on whichever context is
// current. Each return of -1 comes before a program name is generated, so those paths leave
// nothing to delete.
int32_t loadProgram(Engine &engine, const std::string &name) {
    platform::makeCurrent(engine.window, engine.glContext);
    std::string text;
    if (!readProgramFile(engine, name, text)) return -1;
    // 0 stands for no usable kind: it stays when the text has no marker, or when the engine flag
    // for the kind it names is off.
    GLenum target = 0;
    switch (programKind(text)) {
    case ProgramKind::vertex:
        if (engine.vertexPrograms) target = GL_VERTEX_PROGRAM_ARB;
        break;
    case ProgramKind::fragment:
        if (engine.fragmentPrograms) target = GL_FRAGMENT_PROGRAM_ARB;
        break;
    case ProgramKind::none:
        break;
    }
    // The entry points exist only when vertex programs were detected.
    if (target == 0 || !programEntryPointsLoaded()) return -1;
    GLuint id = 0;
    // The text is handed over with its length; the string's terminating NUL after it keeps a
    // driver that reads one byte further inside the buffer.
    if (!compileProgram(target, text.c_str(), text.size(), id)) {
        // Each target is disabled only where its flag says it is supported, so this must run
        // before the flags are cleared. With both flags false, later calls of loadProgram return
        // -1, and setProgramParameter and attachProgram do nothing.
        if (engine.vertexPrograms) glDisable(GL_VERTEX_PROGRAM_ARB);
        if (engine.fragmentPrograms) glDisable(GL_FRAGMENT_PROGRAM_ARB);
        engine.vertexPrograms = false;
        engine.fragmentPrograms = false;
    }
    return static_cast<int32_t>(id);
}

// Unlike loadProgram, a refusal here leaves the engine's program flags alone. No context is
// selected either, so the caller must have the engine's context current.
int32_t compileVertexProgram(const std::string &text) {
    if (!programEntryPointsLoaded()) return -1;
    GLuint id = 0;
    if (compileProgram(GL_VERTEX_PROGRAM_ARB, text.data(), text.size(), id)) return static_cast<int32_t>(id);
    ext.glDeleteProgramsARB(1, &id);
    return -1;
}

// Starts all three ids at -1, so that without vertex programs they read as none. Needs a current
// context, as compileVertexProgram does.
void buildBuiltinPrograms(Engine &engine) {
    engine.dot3Program = -1;
    engine.specularProgram = -1;
    engine.embossProgram = -1;
    if (engine.vertexPrograms) {
        engine.dot3Program = compileVertexProgram(dot3ProgramText);
        engine.specularProgram = compileVertexProgram(specularProgramText);
        engine.embossProgram = compileVertexProgram(embossProgramText);
    }
    // A missing dot3 program, whether refused or never compiled, turns dot3Specular off.
    // embossBump goes off only when vertex programs exist and the emboss text was refused; without
    // vertex programs it keeps its setting. A refused specular program changes no flag here.
    if (engine.dot3Program == -1) engine.dot3Specular = false;
    if (engine.vertexPrograms && engine.embossProgram == -1) engine.embossBump = false;
}

// The vertex flag gates both targets, because the entry points are there only when vertex programs
// were detected. An id of -1 from a failed load is ignored.
void setProgramParameter(Engine &engine, bool fragment, int32_t id, float x, float y, float z, float w) {
    if (!engine.vertexPrograms || id == -1 || !programEntryPointsLoaded()) return;
    platform::makeCurrent(engine.window, engine.glContext);
    const GLenum target = fragment ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
    // A local parameter belongs to the program bound at the time of the call, so the bind must
    // come first. The program stays bound afterwards and keeps the value until it is set again.
    ext.glBindProgramARB(target, static_cast<GLuint>(id));
    ext.glProgramLocalParameter4fARB(target, 0, x, y, z, w);
}

// Only records the id in the object, without a GL call. A negative id, or a kind the engine has
// switched off, leaves the object's earlier program in place, so the result of a failed load can
// be passed straight in.
void attachProgram(const Engine &engine, cObject &object, bool fragment, int32_t id) {
    if (id <= -1) return;
    if (fragment) {
        if (engine.fragmentPrograms) object.fragmentProgram = id;
    } else if (engine.vertexPrograms) {
        object.vertexProgram = id;
    }
}

}  // namespace tessary
