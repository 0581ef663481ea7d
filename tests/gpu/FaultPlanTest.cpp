#include "GpuFixture.h"
