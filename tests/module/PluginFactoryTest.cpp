// The module's VST3 factory, read the way a host's scanner reads it: load the shared object,
// call its entry point and GetPluginFactory, and query the factory's interfaces.
#include "module/HostedBrackenvox.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{
using Steinberg::FUnknown;
using Steinberg::IPluginFactory;
using Steinberg::IPluginFactory2;
using Steinberg::IPluginFactory3;

// Releases one reference of a VST3 interface when it goes out of scope.
template <typename Interface>
struct Ref
{
    Interface* object = nullptr;

    Ref() = default;
    explicit Ref (Interface* o) : object (o) {}
    Ref (const Ref&) = delete;
    Ref& operator= (const Ref&) = delete;
    ~Ref()
    {
        if (object != nullptr)
            object->release();
    }

    Interface* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

template <typename Interface>
Ref<Interface> query (FUnknown& unknown)
{
    void* result = nullptr;
    if (unknown.queryInterface (Interface::iid, &result) != Steinberg::kResultOk)
        return {};
    return Ref<Interface> (static_cast<Interface*> (result));
}

// The module loaded as a host loads it: on Linux dlopen, then ModuleEntry with the library
// handle, ModuleExit and dlclose at the end; on Windows LoadLibrary, then InitDll, ExitDll and
// FreeLibrary at the end.
class LoadedModule
{
public:
    LoadedModule()
    {
        if (! library.open (hosted::sharedObject().getFullPathName()))
            return;

       #if JUCE_WINDOWS
        using EntryProc = bool (PLUGIN_API*)();
        if (auto* entry = reinterpret_cast<EntryProc> (library.getFunction ("InitDll")))
            entered = entry();
       #else
        using EntryProc = bool (PLUGIN_API*) (void*);
        if (auto* entry = reinterpret_cast<EntryProc> (library.getFunction ("ModuleEntry")))
            entered = entry (library.getNativeHandle());
       #endif
    }

    ~LoadedModule()
    {
       #if JUCE_WINDOWS
        constexpr auto exitName = "ExitDll";
       #else
        constexpr auto exitName = "ModuleExit";
       #endif
        using ExitProc = bool (PLUGIN_API*)();
        if (entered)
            if (auto* exitProc = reinterpret_cast<ExitProc> (library.getFunction (exitName)))
                exitProc();
        library.close();
    }

    bool isOpen() const { return entered; }

    // One call of the exported entry point; the caller owns the returned reference.
    IPluginFactory* getPluginFactory()
    {
        using FactoryProc = IPluginFactory* (PLUGIN_API*)();
        auto* proc = reinterpret_cast<FactoryProc> (library.getFunction ("GetPluginFactory"));
        return proc != nullptr ? proc() : nullptr;
    }

private:
    juce::DynamicLibrary library;
    bool entered = false;
};

juce::String fromChar16 (const Steinberg::char16* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

using ClassId = std::array<unsigned char, 16>;

ClassId toClassId (const Steinberg::TUID cid)
{
    ClassId bytes {};
    std::memcpy (bytes.data(), cid, bytes.size());
    return bytes;
}

juce::String hex (const ClassId& id)
{
    return juce::String::toHexString (id.data(), static_cast<int> (id.size()));
}

// A class identifier is four 32-bit words: two fixed words of the wrapper, then "Vlrn" and
// "BKVX". The VST3 SDK lays them out in the COM order (first word little-endian, second word
// as two little-endian halves) only where COM_COMPATIBLE is set, which fplatform.h does for
// Windows alone; on Linux, as on macOS, all four words are stored big-endian.
#if COM_COMPATIBLE
constexpr ClassId kComponentId { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 'V', 'l', 'r', 'n', 'B', 'K', 'V', 'X' };
constexpr ClassId kControllerId { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB, 'V', 'l', 'r', 'n', 'B', 'K', 'V', 'X' };
#else
constexpr ClassId kComponentId { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'V', 'l', 'r', 'n', 'B', 'K', 'V', 'X' };
constexpr ClassId kControllerId { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'V', 'l', 'r', 'n', 'B', 'K', 'V', 'X' };
#endif

struct ExpectedClass
{
    ClassId id;
    const char* category;
};

// In the order in which the factory registers them.
const std::array<ExpectedClass, 2> kClasses { {
    { kComponentId, "Audio Module Class" },
    { kControllerId, "Component Controller Class" },
} };

constexpr Steinberg::int32 kManyInstances = 0x7FFFFFFF;
constexpr Steinberg::int32 kUnicodeFactoryFlag = 16;

class PluginFactory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (hosted::sharedObject().existsAsFile()) << "no library inside " << hosted::bundle().getFullPathName();
        ASSERT_TRUE (module.isOpen()) << "the module's entry point failed or the library did not load";
        factory.object = module.getPluginFactory();
        ASSERT_TRUE (factory) << "GetPluginFactory returned no factory";
    }

    LoadedModule module;
    Ref<IPluginFactory> factory;
};
} // namespace

TEST (PluginBundle, BuildTreePathNamesTheVst3Bundle)
{
    const auto bundle = hosted::bundle();
    EXPECT_EQ (bundle.getFileName(), "Brackenvox.vst3") << bundle.getFullPathName();
    EXPECT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    EXPECT_TRUE (hosted::sharedObject().existsAsFile()) << "no library inside " << bundle.getFullPathName();
}

// The module carries its own XML parser and shows none of it: a host that carries another Expat
// (another version, or one built for wide characters) never has the module's calls bound to its
// copy, nor its own calls bound to the module's.
TEST (PluginBundle, KeepsItsXmlParserToItself)
{
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (hosted::sharedObject().getFullPathName()));
    for (const auto* symbol : { "XML_ParserCreate", "XML_Parse", "XML_ParserFree", "XML_SetElementHandler" })
        EXPECT_EQ (library.getFunction (symbol), nullptr) << symbol << " is visible from outside the module";
    EXPECT_NE (library.getFunction ("GetPluginFactory"), nullptr);
}

TEST_F (PluginFactory, SecondCallReturnsTheSameFactory)
{
    Ref<IPluginFactory> second (module.getPluginFactory());
    EXPECT_EQ (second.object, factory.object);
}

TEST_F (PluginFactory, AnnouncesTheVendorWithUnicodeFlagAlone)
{
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Velloran Audio");
    EXPECT_GT (std::strlen (info.url), 0u) << "the factory carries the maker's web address";
    EXPECT_GT (std::strlen (info.email), 0u) << "the factory carries the maker's e-mail address";
    EXPECT_EQ (info.flags, kUnicodeFactoryFlag);
}

TEST_F (PluginFactory, OffersAllThreeFactoryInterfaces)
{
    EXPECT_TRUE (query<IPluginFactory2> (*factory.object));
    EXPECT_TRUE (query<IPluginFactory3> (*factory.object));
}

TEST_F (PluginFactory, DescribesComponentAndControllerClasses)
{
    ASSERT_EQ (factory->countClasses(), static_cast<Steinberg::int32> (kClasses.size()));

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        const auto& expected = kClasses[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.category);

        Steinberg::PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (i, &info), Steinberg::kResultOk);
        EXPECT_EQ (hex (toClassId (info.cid)), hex (expected.id));
        EXPECT_EQ (info.cardinality, kManyInstances);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Brackenvox");
    }
}

TEST_F (PluginFactory, SecondInterfaceGivesSubCategoryVersionAndSdk)
{
    auto factory2 = query<IPluginFactory2> (*factory.object);
    ASSERT_TRUE (factory2);

    for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
    {
        const auto& expected = kClasses[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.category);

        Steinberg::PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), Steinberg::kResultOk);
        EXPECT_EQ (hex (toClassId (info.cid)), hex (expected.id));
        EXPECT_EQ (info.cardinality, kManyInstances);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Brackenvox");
        EXPECT_EQ (info.classFlags, 0u) << "neither distributable nor simple-mode";
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, "Velloran Audio");
        EXPECT_STREQ (info.version, "1.0.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.2");
    }
}

TEST_F (PluginFactory, UnicodeInterfaceGivesTheSameClasses)
{
    auto factory3 = query<IPluginFactory3> (*factory.object);
    ASSERT_TRUE (factory3);

    for (Steinberg::int32 i = 0; i < factory3->countClasses(); ++i)
    {
        const auto& expected = kClasses[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.category);

        Steinberg::PClassInfoW info {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &info), Steinberg::kResultOk);
        EXPECT_EQ (hex (toClassId (info.cid)), hex (expected.id));
        EXPECT_EQ (info.cardinality, kManyInstances);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_EQ (fromChar16 (info.name), "Brackenvox");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_EQ (fromChar16 (info.vendor), "Velloran Audio");
        EXPECT_EQ (fromChar16 (info.version), "1.0.0");
        EXPECT_EQ (fromChar16 (info.sdkVersion), "VST 3.7.2");
    }
}

TEST_F (PluginFactory, CreatesBothClassesByTheirIdentifiers)
{
    // The wrapper's private identifier between component and controller, in the same layout.
#if COM_COMPATIBLE
    constexpr ClassId kWrapperProcessorId { 0xAB, 0xAB, 0x01, 0x01, 0xCD, 0xAB, 0x01, 0xEF, 'V', 'l', 'r', 'n', 'B', 'K', 'V', 'X' };
#else
    constexpr ClassId kWrapperProcessorId { 0x01, 0x01, 0xAB, 0xAB, 0xAB, 0xCD, 0xEF, 0x01, 'V', 'l', 'r', 'n', 'B', 'K', 'V', 'X' };
#endif

    void* component = nullptr;
    ASSERT_EQ (factory->createInstance (reinterpret_cast<const char*> (kComponentId.data()),
                                        Steinberg::Vst::IComponent::iid, &component),
               Steinberg::kResultOk);
    Ref<Steinberg::Vst::IComponent> componentRef (static_cast<Steinberg::Vst::IComponent*> (component));

    Steinberg::TUID privateId {};
    std::memcpy (privateId, kWrapperProcessorId.data(), sizeof (privateId));
    void* wrapperProcessor = nullptr;
    EXPECT_EQ (componentRef->queryInterface (privateId, &wrapperProcessor), Steinberg::kResultOk)
        << "the component does not answer to " << hex (kWrapperProcessorId);
    Ref<FUnknown> wrapperProcessorRef (static_cast<FUnknown*> (wrapperProcessor));

    void* controller = nullptr;
    ASSERT_EQ (factory->createInstance (reinterpret_cast<const char*> (kControllerId.data()),
                                        Steinberg::Vst::IEditController::iid, &controller),
               Steinberg::kResultOk);
    Ref<Steinberg::Vst::IEditController> controllerRef (static_cast<Steinberg::Vst::IEditController*> (controller));

    Steinberg::TUID controllerClass {};
    ASSERT_EQ (componentRef->getControllerClassId (controllerClass), Steinberg::kResultOk);
    EXPECT_EQ (hex (toClassId (controllerClass)), hex (kControllerId)) << "the component names another controller";
}
