#include "app/UDesktopSecretStore.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopSecretStore, WithoutAKeyringKeepsNothing) {
  // The test session has no keyring on its bus.
  auto store = CreateDesktopSecretStore("Vorant Trade System test");
  if (store->Available()) GTEST_SKIP() << "a keyring runs in this session";
  std::string value;
  EXPECT_FALSE(store->WriteSecret("k", "v"));
  EXPECT_FALSE(store->ReadSecret("k", value));
  EXPECT_FALSE(store->DeleteSecret("k"));
}

}  // namespace
