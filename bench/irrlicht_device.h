// The Irrlicht 1.8 device of the peer benchmarks: its OpenGL driver in a window of the
// engine's size and format (32-bit colour, 16-bit depth, stencil, 2 samples asked).
#pragma once

#include <irrlicht.h>

inline irr::IrrlichtDevice *openIrrlichtDevice(int width, int height) {
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_OPENGL;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
    parameters.Bits = 32;
    parameters.ZBufferBits = 16;
    parameters.Stencilbuffer = true;
    parameters.AntiAlias = 2;
    parameters.Vsync = false;  // its swap-interval request fails under Xvfb; the server has no vertical sync anyway
    return irr::createDeviceEx(parameters);
}
