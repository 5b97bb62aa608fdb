// What loading the panels brings into the process: the forms hold standard
// widgets only, so no Designer plugin (and none of the Qt Quick libraries one
// of them pulls in) may be loaded with them.
#include "backend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(Footprint, LoadingThePanelsLoadsNoDesignerPlugin)
{
    ASSERT_TRUE(backend::load_all());
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.is_open());
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("/designer/"), std::string::npos) << line;
        EXPECT_EQ(line.find("libQt6Quick"), std::string::npos) << line;
        EXPECT_EQ(line.find("libQt6Qml"), std::string::npos) << line;
    }
}
