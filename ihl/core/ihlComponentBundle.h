// The outside XMP component bundle, opened by file name from the application's plug-ins folder
// at a first start and let go at the last end.
#pragma once

#include <string>

namespace ihl {

// <plug-ins>/baseprobe.bundle, where <plug-ins> is the application's plug-ins folder; a folder
// that ends in Resources/PlugIns stands for the PlugIns folder beside Resources.
std::string ComponentBundlePath(const std::string& plugInsFolder);

// Holds the bundle open and resolves its factory; every failure leaves the factory null.
void OpenComponentBundle();
void CloseComponentBundle();
void* ComponentBundleFactory();

}  // namespace ihl
