// The module, asked with the identifier bytes a host of this system holds (written out here byte by
// byte, not built by the interface layer): it shows its class identifier in those bytes and answers each
// face it has.

#include "tests/vst3/EffectHost.h"

#include <gtest/gtest.h>
#include <string>

namespace cindermill::test {
namespace {

using namespace vst3;

// One identifier in both byte orders. The windows form stores the first three fields, of 4, 2 and
// 2 bytes, in little-endian order and leaves the last eight bytes alone: F2AEE70D 00DE 4F4E
// becomes 0DE7AEF2 DE00 4E4F.
struct Image {
    const char* name;
    const char* otherSystems;
    const char* windows;
};

// 32 hexadecimal digits to 16 bytes.
std::string Bytes(const char* hex) {
    std::string bytes;
    for (int i = 0; i < 16; ++i) {
        // Each pair of digits becomes one byte, so "0D" gives 13. Values above 127 keep their bit
        // pattern in the cast. The text must hold at least 32 digits, because the loop reads that
        // many without looking for an end.
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string HostBytes(const Image& image) {
    // The layout is fixed when the tests are built, so a run checks one column of each table, the
    // one that matches its platform.
    return Bytes(kComUidLayout ? image.windows : image.otherSystems);
}

TEST(IdentifierTest, ClassIdentifierAndFacesAnswerTheHostsBytes) {
    std::string error;
    IPluginFactory* factory = BundleFactory(error);
    ASSERT_NE(factory, nullptr) << error;
    const Image classImage{"class", "F2AEE70D00DE4F4E4B72656C31563369", "0DE7AEF2DE004E4F4B72656C31563369"};
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    // The explicit length of 16 matters: the class identifier contains a zero byte, and a string
    // built from the pointer alone would stop there.
    EXPECT_EQ(std::string(info.cid, 16), HostBytes(classImage));

    const Image factoryFaces[] = {
        {"FUnknown", "0000000000000000C000000000000046", "0000000000000000C000000000000046"},
        {"IPluginFactory", "7A4D811C52114A1FAED9D2EE0B43BF9F", "1C814D7A11521F4AAED9D2EE0B43BF9F"},
        {"IPluginFactory2", "0007B650F24B4C0BA464EDB9F00B2ABB", "50B607004BF20B4CA464EDB9F00B2ABB"},
        {"IPluginFactory3", "4555A2ABC1234E579B12291036878931", "ABA2554523C1574E9B12291036878931"},
    };
    for (const Image& face : factoryFaces) {
        void* object = nullptr;
        // The temporary string lives until the end of the full expression, so its data stays valid
        // for the whole call.
        EXPECT_EQ(factory->queryInterface(HostBytes(face).data(), &object), kResultOk) << face.name;
        if (object != nullptr) {
            // A successful query adds a reference that must be given back. Each face begins with
            // the FUnknown functions, so the untyped pointer can be released without knowing which
            // face it is.
            static_cast<FUnknown*>(object)->release();
        }
    }

    void* created = nullptr;
    // Both identifiers go in as raw host bytes, so creation is tested along the same path as the
    // queries, with no Uid in between.
    ASSERT_EQ(factory->createInstance(HostBytes(classImage).data(),
                                      HostBytes({"IComponent", "E831FF31F2D54301928EBBEE25697802",
                                                 "31FF31E8D5F20143928EBBEE25697802"})
                                          .data(),
                                      &created),
              kResultOk);
    // Takes over the reference that createInstance returned without adding another, and releases
    // it when the test ends, even after a failed expectation.
    auto component = RefPtr<FUnknown>::adopt(static_cast<FUnknown*>(created));
    const Image effectFaces[] = {
        {"FUnknown", "0000000000000000C000000000000046", "0000000000000000C000000000000046"},
        {"IPluginBase", "22888DDB156E45AE8358B34808190625", "DB8D88226E15AE458358B34808190625"},
        {"IComponent", "E831FF31F2D54301928EBBEE25697802", "31FF31E8D5F20143928EBBEE25697802"},
        {"IAudioProcessor", "42043F99B7DA453CA569E79D9AAEC33D", "993F0442DAB73C45A569E79D9AAEC33D"},
        {"IEditController", "DCD7BBE37742448DA874AACC979C759E", "E3BBD7DC42778D44A874AACC979C759E"},
        {"IEditController2", "7F4EFE59F3204967AC27A3AEAFB63038", "59FE4E7F20F36749AC27A3AEAFB63038"},
        {"IUnitInfo", "3D4BD6B5913A4FD2A886E768A5EB92C1", "B5D64B3D3A91D24FA886E768A5EB92C1"},
        {"IProcessContextRequirements", "2A654303EF764E3D95B5FE83730EF6D0",
         "0343652A76EF3D4E95B5FE83730EF6D0"},
    };
    // The object has not been initialised here, so it must answer for its faces straight after
    // creation. The faces are queried from the component, including those of the controller side.
    for (const Image& face : effectFaces) {
        void* object = nullptr;
        EXPECT_EQ(component->queryInterface(HostBytes(face).data(), &object), kResultOk) << face.name;
        if (object != nullptr) {
            static_cast<FUnknown*>(object)->release();
        }
    }
}

} // namespace
} // namespace cindermill::test
