// The save handler's private state, zero-filled by the driver.
#ifndef ILBMFILTER_WRITE_WRITE_STATE_H
#define ILBMFILTER_WRITE_WRITE_STATE_H

#include <cstdint>

struct IlbmWriteState {
  int32_t formStart;  // position of the "FORM" id of the page being written
  int32_t bodyStart;  // position of the first BODY data byte
};

#endif
