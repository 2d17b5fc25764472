#pragma once

namespace tvl {

// Registers the embedded fonts (Inter and the icon font) and the brand images. Call once after the QApplication
// exists; later calls do nothing. Returns whether both fonts could be registered.
bool initUiResources();

}  // namespace tvl
