// The system OpenGL and GLU headers, with the extension enums and function types.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
