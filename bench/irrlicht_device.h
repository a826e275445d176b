// The Irrlicht 1.8 device of the peer benchmarks: an OpenGL window of the engine's format
// (32 colour bits, 16 depth bits, stencil, 2 samples asked), without vertical sync.
#pragma once

#include <irrlicht.h>

inline irr::IrrlichtDevice *createPeerDevice(int width, int height) {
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
