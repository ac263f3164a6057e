// The skin tests' fixture (see skinfixture.h).
#include "tests/skin/skinfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "config/log.h"

void SkinTest::SetUp() {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousDir = cwd;
    char pattern[] = "/tmp/skintest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    workDir = pattern;
    ASSERT_EQ(chdir(workDir.c_str()), 0);
    mkdir("res", 0755);
    // No device: frames stay in the back buffer where the tests read them.
    setenv("FRAMEBUFFER", (workDir + "/no-framebuffer").c_str(), 1);
    ::testing::internal::CaptureStdout();
    canvas = std::make_unique<Canvas>();
    ::testing::internal::GetCapturedStdout();
    graphics = std::make_unique<Graphics>(canvas.get());
}

void SkinTest::TearDown() {
    skin.reset();
    graphics.reset();
    ::testing::internal::CaptureStdout();
    canvas.reset();
    ::testing::internal::GetCapturedStdout();
    if (!previousDir.empty()) {
        EXPECT_EQ(chdir(previousDir.c_str()), 0);
    }
    if (!workDir.empty()) std::filesystem::remove_all(workDir);
}

int SkinTest::loadSkin(const std::string& name) {
    skin = std::make_unique<SkinManager>();
    LogCapture capture;
    // The PLEDIT.TXT reader's complaint, the last line, may still go straight to stdout.
    ::testing::internal::CaptureStdout();
    const int result = skin->load(name.c_str(), graphics.get());
    const std::string direct = ::testing::internal::GetCapturedStdout();
    loadOutput = capture.out() + direct;
    return result;
}
