// --watch: reloading the scene on a save. Main thread.
#include "core/scene_watch.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/clock.h"
#include "core/data_file.h"
#include "core/engine.h"
#include "core/gl.h"
#include "platform/folder_watch.h"
#include "platform/platform.h"
#include "resources/font.h"
#include "resources/texture.h"
#include "script/runner.h"
#include "script/script_check.h"
#include "script/script_errors.h"

namespace tessary {

namespace {

// Pixels between two lines of overlay text, and the glyphs' scale.
constexpr float lineHeight = 35;
constexpr float textScale = 0.6f;

std::string scriptPath(const Engine &e) { return dataFilePath(e, "script", "txt"); }

// Textures are found again by name: an entry loaded from an image file that changed must go,
// or the new script would get the old picture. A bump pair's two entries share the name.
void freeChangedTextures(Engine &e, const std::set<std::string> &changed) {
    for (const std::string &path : changed) {
        const std::string extension = std::filesystem::path(path).extension().string();
        if (strcasecmp(extension.c_str(), ".png") != 0 && strcasecmp(extension.c_str(), ".jpg") != 0) continue;
        const std::string name = std::filesystem::path(path).stem().string();
        for (int i = 1; i < textureTableSize; ++i)
            if (e.textures[i].loaded && strcasecmp(e.textures[i].name, name.c_str()) == 0) freeTexture(e, i);
    }
}

// The script as it is on disk now, or why it cannot run: the lines --check prints.
std::optional<ParseResult> readCheckedScript(const Engine &e, std::vector<std::string> &errors) {
    std::string problem;
    if (!findScript(e.dataFolder, problem)) {
        errors = {std::string(messageTitle) + ": " + problem};
        return std::nullopt;
    }
    FILE *file = openDataFile(scriptPath(e), scriptFileLimit);
    if (!file) return std::nullopt;
    ParseResult parsed = parseScript(file);
    std::fclose(file);
    const std::vector<ScriptMessage> findings = checkFindings(parsed, e.dataFolder);
    if (!hasErrors(findings)) return parsed;
    errors.clear();
    for (const ScriptMessage &finding : findings) errors.push_back(checkLine(finding));
    return std::nullopt;
}

}  // namespace

SceneWatch::~SceneWatch() { platform::closeWatch(folder); }

void startWatchedScene(Engine &e) {
    std::string why;
    platform::FolderWatch *folder = platform::watchFolder(e.dataFolder, why);
    if (!folder) {
        std::fprintf(stderr, "%s: cannot watch %s: %s\n", messageTitle, e.dataFolder.c_str(), why.c_str());
        startScript(e);
        return;
    }
    e.watch = std::make_unique<SceneWatch>();
    e.watch->folder = folder;
    reloadScene(e);
}

void serviceSceneWatch(Engine &e) {
    SceneWatch &watch = *e.watch;
    std::vector<std::string> names;
    platform::takeChangedNames(watch.folder, names);
    const std::string script = scriptPath(e);
    for (const std::string &name : names) {
        const std::string path = platform::resolvePath(e.dataFolder, name);
        if (path != script && !fileWasRead(path)) continue;
        watch.changed.insert(path);
        watch.lastChangeTick = e.now;
    }
    if (watch.changed.empty()) return;
    if (!clock::reached(static_cast<uint32_t>(e.now), clock::later(static_cast<uint32_t>(watch.lastChangeTick), watchSettleMs)))
        return;
    reloadScene(e);
}

void reloadScene(Engine &e) {
    SceneWatch &watch = *e.watch;
    std::optional<ParseResult> parsed = readCheckedScript(e, watch.errors);
    if (!parsed) {
        watch.changed.clear();
        for (const std::string &line : watch.errors) std::fprintf(stderr, "%s\n", line.c_str());
        return;
    }
    watch.errors.clear();
    if (ScriptRunner *runner = e.table.runner.instance.get()) stopScript(*runner);
    destroyAll(e);
    freeChangedTextures(e, watch.changed);
    watch.changed.clear();
    // From here on the files the new scene reads are the ones a save reloads it for.
    forgetFilesRead();
    // As at start-up: "delete all" took the font with the scene.
    loadFont(e);
    startParsedScript(e, std::move(parsed));
    watch.loads += 1;
}

void drawWatchErrors(Engine &e) {
    const float count = static_cast<float>(e.watch->errors.size());
    const float top = e.windowHeight - count * lineHeight - 20;
    // A dark band under the text: the glyphs add their light, and would vanish on a bright scene.
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.75f);
    glBegin(GL_QUADS);
    glVertex2f(0, top);
    glVertex2f(e.windowWidth, top);
    glVertex2f(e.windowWidth, e.windowHeight);
    glVertex2f(0, e.windowHeight);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    float y = top + 10;
    for (const std::string &line : e.watch->errors) {
        drawText(e, 10, y, 0, textScale, textScale, line.c_str(), 1, 0.45f, 0.35f, 1);
        y += lineHeight;
    }
}

}  // namespace tessary
