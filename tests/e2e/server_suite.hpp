// A GoogleTest suite that shares one X server among its tests: started
// before the first test, stopped after the last. A test fails at once when
// the server could not be started.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "x11session.hpp"

namespace e2e {

class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_server({}); }
    // For a suite that needs more of Xvfb's options.
    static void start_server(std::vector<std::string> options) {
        server = std::make_unique<xserver>(24, std::move(options));
        server_error.clear();
        if (!server->start(&server_error)) server.reset();
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_NE(server, nullptr) << server_error; }

    static inline std::unique_ptr<xserver> server;
    static inline std::string server_error;
};

}  // namespace e2e
