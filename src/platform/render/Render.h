// The render area's interface: the window and its input record, the frame draw records and their
// renderer, CPU-side meshes and textures, screenshots.
#pragma once
#include "platform/render/FrameRenderer.h"
#include "platform/render/MeshData.h"
#include "platform/render/Screenshot.h"
#include "platform/render/TextureData.h"
#include "platform/render/Window.h"
