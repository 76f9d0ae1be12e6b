// The protocol's answers to messages the ILBM handlers leave to the default.
#include <gtest/gtest.h>

#include <cstring>

#include "handler/handlers.h"
#include "protocol/messages.h"
#include "read/read_state.h"
#include "write/write_state.h"

namespace {

TEST(HandlerAnswers, FormatMessagesToTheWrongHandlerAreRefused) {
  ImageDescriptor image{};
  StripBuffers buffers{};
  StripParams strip{&image, &buffers, 0};
  DescribeParams describe{&image, nullptr};
  struct Case {
    FormatHandler handler;
    uint32_t message;
    void *param;
  } cases[] = {
      {loadHandler, MSG_DESCRIBE_BITMAP, &describe},
      {loadHandler, MSG_WRITE_HEADER, &image},
      {loadHandler, MSG_WRITE_STRIP, &strip},
      {saveHandler, MSG_READ_HEADER, &image},
      {saveHandler, MSG_READ_STRIP, &strip},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.handler(c.message, 0, c.param), STATUS_BAD_FORMAT)
        << "message " << c.message;
}

TEST(HandlerAnswers, PaletteRequestDependsOnDepth) {
  ImageDescriptor image{};
  uint8_t marker = 0;
  PaletteParams params{&image, &marker, nullptr, 0};

  image.bitsPerPixel = 24;
  EXPECT_EQ(saveHandler(MSG_READ_PALETTE, 0, &params), STATUS_OK);
  EXPECT_EQ(params.palette, nullptr);

  params.palette = &marker;
  image.bitsPerPixel = 8;
  EXPECT_EQ(saveHandler(MSG_READ_PALETTE, 0, &params), STATUS_BAD_FORMAT);
  EXPECT_EQ(params.palette, &marker);
}

TEST(HandlerAnswers, UnusedNumbersChangeNothing) {
  for (FormatHandler handler : {loadHandler, saveHandler}) {
    int32_t value = 0;
    EXPECT_EQ(handler(MSG_QUERY_ONE, 0, &value), STATUS_OK);
    EXPECT_EQ(value, 1);
    for (uint32_t message : {0u, 12u, 14u, 19u, 0xffffffffu}) {
      ImageDescriptor image{};
      image.width = 77;
      ImageDescriptor before = image;
      EXPECT_EQ(handler(message, 0, &image), STATUS_OK) << message;
      EXPECT_EQ(std::memcmp(&image, &before, sizeof image), 0) << message;
    }
  }
}

TEST(HandlerAnswers, StateSizeBelongsToEachHandler) {
  int32_t size = 0;
  EXPECT_EQ(loadHandler(MSG_LOAD_STATE_SIZE, 0, &size), STATUS_OK);
  EXPECT_EQ(size, int32_t{sizeof(IlbmReadState)});
  size = 0;
  EXPECT_EQ(saveHandler(MSG_SAVE_STATE_SIZE, 0, &size), STATUS_OK);
  EXPECT_EQ(size, int32_t{sizeof(IlbmWriteState)});

  // Each handler leaves the other's size message to the default answer.
  size = -5;
  EXPECT_EQ(saveHandler(MSG_LOAD_STATE_SIZE, 0, &size), STATUS_OK);
  EXPECT_EQ(loadHandler(MSG_SAVE_STATE_SIZE, 0, &size), STATUS_OK);
  EXPECT_EQ(size, -5);
}

}  // namespace
