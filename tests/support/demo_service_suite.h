#pragma once

// A suite of tests that share one demo service on 127.0.0.1 at a free port, started before the
// suite's first test and stopped after its last. Needs MIYOUTONG_DATA_DB, the region database.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tools/demo-service/demo_query.h"
#include "tools/demo-service/demo_region_loader.h"
#include "tools/demo-service/demo_service.h"

namespace miyoutong::testing_support {

class DemoServiceSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto regions = demo::LoadDemoRegions(MIYOUTONG_DATA_DB, nullptr);
        ASSERT_TRUE(regions);
        service_ = new demo::DemoService(*regions, demo::DemoServiceOptions{});
        ASSERT_GT(service_->Start(0), 0);
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }

    static std::string Host() { return "127.0.0.1:" + std::to_string(service_->Port()); }

    // How many members of the service match a query.
    static size_t Expected(const std::multimap<std::string, std::string>& params) {
        return service_->Population().Matching(demo::DemoQuery::FromParams(params)).size();
    }

private:
    static inline demo::DemoService* service_ = nullptr;
};

}  // namespace miyoutong::testing_support
