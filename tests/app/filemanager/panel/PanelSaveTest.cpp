#include "tests/app/filemanager/panel/PanelFixture.h"
