// A GoogleTest suite of Windows programs under Wine: one X server with the
// Hungarian layout on the XTEST keyboard too, and one Wine prefix in it,
// both made before the first test and ended after the last. A test fails at
// once when either could not be made, or when its program was not built.
//
// The build names the programs: WINE_LOADER, WINE_SERVER, and WINDOWS_DLLS,
// the directory of the DLLs the Windows programs need.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "server_suite.hpp"
#include "wine.hpp"
#include "x11session.hpp"

namespace e2e {

class WineSuite : public ServerSuite {
protected:
    static void SetUpTestSuite() {
        ServerSuite::SetUpTestSuite();
        wine_error.clear();
        if (!server) return;
        if (!hungarian_on_xtest(*server, &wine_error)) return;
        wine = std::make_unique<wine_prefix>(*server, WINE_LOADER, WINE_SERVER, WINDOWS_DLLS);
        if (!wine->start(&wine_error)) wine.reset();
    }
    static void TearDownTestSuite() {
        wine.reset();
        ServerSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ServerSuite::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(wine, nullptr) << "the Wine prefix: " << wine_error;
    }

    // Fails unless the Windows build has made the program.
    static void expect_built(const std::string& exe) {
        ASSERT_EQ(::access(exe.c_str(), R_OK), 0) << exe << " is missing: build it in the Windows tree first";
    }

    static inline std::unique_ptr<wine_prefix> wine;
    static inline std::string wine_error;
};

}  // namespace e2e
