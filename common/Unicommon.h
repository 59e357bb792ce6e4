// The common unit: page text operations and the page download, in one include.
#pragma once

#include "common/cp932.h"
#include "common/page_lines.h"
#include "common/page_text.h"
