// Menu operations whose effect a scenario script cannot observe: quitting, the store page address
// for awkward hosts and identifiers, and the shop with no player model to dress.
#include <gtest/gtest.h>

#include "menus/KX_Customization.h"
#include "menus/KX_MainMenu.h"
#include "menus/PlayerCustomization.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"

namespace {

// Exit is judged by the quit request it records with kx::Application, so the test process itself
// keeps running.
TEST(MainMenu, ExitQuitsTheApplication) {
    kx::Application::ResetRecords();
    KX_MainMenu menu;
    // Must be false beforehand, or a request recorded earlier would let the final check pass
    // without Exit doing anything.
    ASSERT_FALSE(kx::Application::quitRequested());
    menu.Exit();
    EXPECT_TRUE(kx::Application::quitRequested());
    kx::Application::ResetRecords();
}

TEST(MainMenu, StorePageUrlKeepsThePackageInsideTheIdValue) {
    struct Case {
        const char* host;
        const char* package;
        const char* url;
    };
    // Reserved characters in the package must be percent-encoded, or "&", "=" and "#" would end
    // the id value early. Letters, digits and "-._~" stay as they are, non-ASCII text is encoded
    // byte by byte, and a host ending in "/" yields no double slash.
    const Case cases[] = {
        {"https://store.test", "com.kxhunt.game", "https://store.test/store/apps/details?id=com.kxhunt.game"},
        {"https://store.test/", "com.kxhunt.game",
         "https://store.test/store/apps/details?id=com.kxhunt.game"},
        {"https://store.test", "a b&c=d#e/f?g",
         "https://store.test/store/apps/details?id=a%20b%26c%3Dd%23e%2Ff%3Fg"},
        {"https://store.test", "snake_case-1.2~x",
         "https://store.test/store/apps/details?id=snake_case-1.2~x"},
        {"https://store.test", "\xC3\xA9t\xC3\xA9", "https://store.test/store/apps/details?id=%C3%A9t%C3%A9"},
        {"https://store.test", "", "https://store.test/store/apps/details?id="},
    };
    for (const auto& c : cases) EXPECT_EQ(KX_MainMenu::StorePageUrl(c.host, c.package), c.url) << c.package;
}

TEST(Customization, WithoutAPlayerModelNothingIsBoughtOrStored) {
    kx::KeyValueStore::SetCurrent(kx::KeyValueStore::OpenInMemory());
    auto& store = kx::KeyValueStore::Current();
    store.SetInt("coins", 500);
    PlayerCustomization::instance = nullptr;
    KX_Customization shop;
    // Two colours make index 1, chosen below, a valid choice, so the missing model is what stops
    // the purchase.
    shop.allColors = {kx::Color::white(), kx::Color::red()};
    shop.updateTyres(1);
    shop.buyTyres();
    shop.updateColor(1);
    shop.buyColor();
    shop.backBtn();
    EXPECT_EQ(store.GetInt("coins"), 500);
    // "coins" as the sole key shows that neither an ownership flag nor a selected item was
    // written.
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"coins"});
    kx::KeyValueStore::SetCurrent(nullptr);
}

}  // namespace
