// Test fixture for the skin: a private working directory holding
// res/<skin>, a canvas that writes to no device, its Graphics, and a skin
// loaded from the directory (its progress lines kept in `loadOutput`).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/canvas.h"
#include "display/graphics.h"
#include "skin/skinmanager.h"
#include "tests/skin/probeskin.h"

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Directory of skin `name` under the working directory.
    static std::string skinDir(const std::string& name) { return "res/" + name; }
    // Loads skin `name` into a new SkinManager; returns what load returned.
    int loadSkin(const std::string& name);
    // The probe skin with its default sheets, loaded.
    void loadProbeSkin() {
        writeProbeSkin(skinDir("probe"));
        loadSkin("probe");
    }

    std::unique_ptr<Canvas> canvas;
    std::unique_ptr<Graphics> graphics;
    std::unique_ptr<SkinManager> skin;
    std::string loadOutput;

private:
    std::string previousDir;
    std::string workDir;
};
