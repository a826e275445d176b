// The script interpreter against Lua 5.4 on the same work: a numeric loop with arithmetic and
// comparisons, array reads and writes, a function called in a loop, and the time to parse
// (and compile) a script of 100,000 statements. Runs are interleaved (ours, Lua, ours, ...);
// each time is the process CPU time of the work alone (Lua measures itself with os.clock
// around it); medians and the ratio ours / Lua are printed (below 1: we are faster). For the
// parse, also the memory the parsed and compiled script takes per statement.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/parser.h"
#include "median.h"
#include "table_row.h"
#include "read_timing.h"

using namespace tessary;

namespace {

struct Workload {
    const char *label;
    std::string ours;     // a script of ours
    std::string lua;      // the same work in Lua; prints its own seconds
    bool parseOnly;       // time the parse and compile of `ours` instead of its run
    std::string luaData;  // text the Lua script reads from the file named by arg[1]
};

constexpr int parseStatements = 100000;

double cpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double timeOurs(const Workload &work) {
    double start = cpuSeconds();
    ParseResult parsed = parseScriptText(work.ours);
    if (parsed.errorCount != 0) {
        std::fprintf(stderr, "%s: %s\n", work.label, parsed.messages.at(0).what.c_str());
        std::exit(1);
    }
    ScriptSession session;
    session.code = compileScript(*parsed.program);
    session.program = std::move(parsed.program);
    if (work.parseOnly) return cpuSeconds() - start;
    session.runFlag.store(true);
    start = cpuSeconds();
    runScript(session);
    return cpuSeconds() - start;
}

// The resident memory that parsing and compiling a script adds, per statement. Taken on the
// process's first parse of it, when every page the parse touches is new to the process.
double bytesPerStatement(const std::string &script, int statements) {
    const long before = bench::residentKilobytes();
    ParseResult parsed = parseScriptText(script);
    const ScriptCode code = compileScript(*parsed.program);
    return static_cast<double>(bench::residentKilobytes() - before) * 1024 / statements;
}

double timeLua(const std::string &file) {
    FILE *pipe = popen(("lua5.4 " + file).c_str(), "r");
    double seconds = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1;
        pclose(pipe);
    }
    return seconds;
}

std::vector<Workload> workloads() {
    std::vector<Workload> list;
    list.push_back({"numeric loop, 3M iterations",
                    "x = 0; y = 1;\n"
                    "for (i = 0; i < 3000000; i++) {\n"
                    "  x = x + i * 0.5;\n"
                    "  if (x > 1000) x = x - 1000;\n"
                    "  y = y * 1.0001;\n"
                    "  if (y >= 2 || y < 0) y = 1;\n"
                    "}\n",
                    "local t = os.clock()\n"
                    "local x, y = 0.0, 1.0\n"
                    "for i = 0, 2999999 do\n"
                    "  x = x + i * 0.5\n"
                    "  if x > 1000 then x = x - 1000 end\n"
                    "  y = y * 1.0001\n"
                    "  if y >= 2 or y < 0 then y = 1 end\n"
                    "end\n"
                    "print(os.clock() - t)\n",
                    false});
    list.push_back({"array reads and writes, 1000 elements x 1000",
                    "array a[1000];\n"
                    "for (r = 0; r < 1000; r++) {\n"
                    "  for (k = 0; k < 1000; k++) a[k] = a[k] + k;\n"
                    "  s = 0;\n"
                    "  for (k = 0; k < 1000; k++) s = s + a[999 - k];\n"
                    "}\n",
                    "local t = os.clock()\n"
                    "local a = {}\n"
                    "for k = 1, 1000 do a[k] = 0.0 end\n"
                    "local s\n"
                    "for r = 0, 999 do\n"
                    "  for k = 1, 1000 do a[k] = a[k] + (k - 1) end\n"
                    "  s = 0\n"
                    "  for k = 1, 1000 do s = s + a[1001 - k] end\n"
                    "end\n"
                    "print(os.clock() - t)\n",
                    false});
    list.push_back({"function called in a loop, 1M calls",
                    "function add(a, b) { return a + b * 0.5; }\n"
                    "s = 0;\n"
                    "for (i = 0; i < 1000000; i++) s = add(s, i);\n",
                    "local t = os.clock()\n"
                    "local function add(a, b) return a + b * 0.5 end\n"
                    "local s = 0\n"
                    "for i = 0, 999999 do s = add(s, i) end\n"
                    "print(os.clock() - t)\n",
                    false});
    // 100,000 statements over 100 variables, every one with its own constant; Lua times load().
    std::string ours, lua;
    for (int i = 0; i < parseStatements; ++i) {
        const std::string v = "v" + std::to_string(i % 100);
        ours += v + " = " + v + " * 2 + " + std::to_string(i) + ";\n";
        lua += v + " = " + v + " * 2 + " + std::to_string(i) + "\n";
    }
    list.push_back({"parse of 100,000 statements", ours,
                    "local f = io.open(arg[1]); local src = f:read('a'); f:close()\n"
                    "local t = os.clock()\n"
                    "local chunk = assert(load(src))\n"
                    "print(os.clock() - t)\n",
                    true, lua});
    return list;
}

void writeFile(const std::string &path, const std::string &text) {
    FILE *file = std::fopen(path.c_str(), "w");
    if (!file) return;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

}  // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::vector<Workload> list = workloads();
    char folder[] = "/tmp/tessary-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;

    const bool haveLua = timeLua("-e 'print(0)'") >= 0;
    std::printf("script interpreter against Lua 5.4 (lua5.4), %d interleaved rounds, CPU seconds, medians\n", rounds);
    if (!haveLua) std::printf("(lua5.4 not found: install it with scripts/bench.sh; our times only)\n");
    for (size_t i = 0; i < list.size(); ++i) {
        const Workload &work = list[i];
        const std::string script = std::string(folder) + "/work" + std::to_string(i) + ".lua";
        writeFile(script, work.lua);
        writeFile(script + ".data", work.luaData);
        const std::string luaCommand = script + " " + script + ".data";
        const double bytes = work.parseOnly ? bytesPerStatement(work.ours, parseStatements) : 0;
        // One untimed run of ours first: warms caches and the allocator.
        timeOurs(work);
        std::vector<double> ours, lua;
        for (int round = 0; round < rounds; ++round) {
            ours.push_back(timeOurs(work));
            if (haveLua) lua.push_back(timeLua(luaCommand));
        }
        const double o = bench::median(ours);
        if (haveLua) {
            const double l = bench::median(lua);
            std::printf("%-46s ours %8.4f s   Lua %8.4f s   ratio %.2f\n", work.label, o, l, o / l);
            bench::tableRow(work.label, o, l, "s", work.parseOnly ? "<= 1.0 (Lua's load)" : "<= 0.6 (Lua)");
        } else {
            std::printf("%-46s ours %8.4f s\n", work.label, o);
        }
        if (work.parseOnly) std::printf("%-46s %.0f bytes per statement (resident, first parse)\n", "", bytes);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
