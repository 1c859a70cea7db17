/*
 * Checks that comPortNames finds the ports listed in the registry and sorts them by number. The
 * fixture writes two port names into the SERIALCOMM key before the test and deletes them after it.
 * Ports the machine already has may be in the result as well, so the test looks its own two up
 * instead of comparing the whole list.
 */
#include "host/windows/com_port_names.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

// Two ports as a driver announces them (under Wine's prefix, where the test may write).
class AnnouncedPorts : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens the key when it exists and makes it otherwise; a volatile key is not kept over a
        // restart. A failed assertion here keeps the test body from running.
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0,
                                    nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &list,
                                    nullptr));
        // COM12 is announced first, and it also sorts before COM2 as text, so neither the
        // registry's order nor a plain text sort would pass.
        announce(L"\\Device\\TolvaneTestA", L"COM12");
        announce(L"\\Device\\TolvaneTestB", L"COM2");
    }
    void TearDown() override {
        ::RegDeleteValueW(list, L"\\Device\\TolvaneTestA");
        ::RegDeleteValueW(list, L"\\Device\\TolvaneTestB");
        ::RegCloseKey(list);
    }
    void announce(const wchar_t* device, const std::wstring& name) {
        // The size is in bytes and takes in the closing null: COM12 is 5 characters, so 6 * 2 = 12
        // bytes.
        ASSERT_EQ(ERROR_SUCCESS,
                  ::RegSetValueExW(list, device, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t))));
    }
    HKEY list = nullptr;
};

TEST_F(AnnouncedPorts, AreListedInNumberOrder) {
    const std::vector<std::string> names = comPortNames();
    const auto two = std::find(names.begin(), names.end(), "COM2");
    const auto twelve = std::find(names.begin(), names.end(), "COM12");
    ASSERT_NE(names.end(), two);
    ASSERT_NE(names.end(), twelve);
    EXPECT_LT(two, twelve);
    // Skips the three letters of COM and compares the rest as numbers; a listed name without
    // digits there would make stol throw.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return std::stol(a.substr(3)) < std::stol(b.substr(3));
    }));
}

}  // namespace
}  // namespace tolvane::host
