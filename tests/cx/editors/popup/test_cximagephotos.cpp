// Photos in the image editor as print and photo tools write them: four-colour JPEG
// images, and pictures whose data cannot be decoded at all.
#include "cx/editors/popup/cxImage.h"

#include "platform/vcl/jpeg.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/gui/screen.h"
#include "tests/support/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using popuptest::TEditorsTest;
using testsupport::ScreenRect;
using testsupport::ShotWhen;
using testsupport::TScreenShot;

class ImagePhotos : public TEditorsTest {
 protected:
  TcxImage* NewJpegImage() {
    auto* image = AddEdit<TcxImage>(form, 20, 20, 140, 100);
    image->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    image->Properties()->SetShowFocusRect(false);
    image->Properties()->SetGraphicClassName("TJPEGImage");
    Pump();
    return image;
  }
  static bool Reddish(TColor c) { return GetRValue(c) > 230 && GetGValue(c) < 30 && GetBValue(c) < 30; }
};

// A CMYK photo loaded, then "JPEG image is not valid." raised by every paint.
TEST_F(ImagePhotos, AFourColourPhotoShowsInItsColours) {
  TcxImage* image = NewJpegImage();
  for (bool adobe : {true, false}) {
    SCOPED_TRACE(adobe ? "inverted, with the Adobe marker" : "plain");
    image->SetEditValueProp(Null());
    Pump();
    const std::vector<uint8_t> data = testsupport::CmykJpeg(
        40, 24,
        [](int, int) {
          return testsupport::TCmyk{0, 255, 255, 0};
        },
        adobe);
    image->SetEditValueProp(Variant(AnsiString(reinterpret_cast<const char*>(data.data()), data.size())));
    ASSERT_TRUE(Is<TJPEGImage>(image->Picture()->Graphic()));
    const TRect r = ScreenRect(image);
    const TPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    TScreenShot shot = ShotWhen([&](const TScreenShot& s) { return Reddish(s.At(centre.X, centre.Y)); });
    const TRect red = shot.InkBox(r, [&](int x, int y) { return Reddish(shot.At(x, y)); });
    EXPECT_EQ(red.Width(), 40);
    EXPECT_EQ(red.Height(), 24);
  }
}

// A picture whose header reads and whose image does not: the paint draws nothing of it,
// goes on to the background around it and raises nothing.
TEST_F(ImagePhotos, APictureThatCannotBeDecodedPaintsNothingAndRaisesNothing) {
  TcxImage* image = NewJpegImage();
  image->GetStyle()->SetColor(clLime);
  std::vector<uint8_t> data = testsupport::CmykJpeg(
      40, 24,
      [](int, int) {
        return testsupport::TCmyk{0, 255, 255, 0};
      },
      true);
  // The frame header says 12-bit samples: the coder refuses the image, the header reader
  // does not.
  for (size_t i = 2; i + 4 < data.size(); i += 2 + ((data[i + 2] << 8) | data[i + 3])) {
    if (data[i + 1] == 0xC0) {
      data[i + 4] = 12;
      break;
    }
  }
  image->SetEditValueProp(Variant(AnsiString(reinterpret_cast<const char*>(data.data()), data.size())));
  ASSERT_TRUE(Is<TJPEGImage>(image->Picture()->Graphic()));
  EXPECT_THROW(static_cast<TJPEGImage*>(image->Picture()->Graphic())->Bitmap(), EJPEG) << "asked for, it says why";
  std::vector<AnsiString> reported;
  Application->OnException = [&](TObject*, Exception* E) { reported.push_back(E->Message()); };
  image->Invalidate();
  const TRect r = ScreenRect(image);
  const TPoint beside(r.Left + 10, (r.Top + r.Bottom) / 2);  // left of the 40 x 24 picture
  TScreenShot shot = ShotWhen([&](const TScreenShot& s) { return s.At(beside.X, beside.Y) == ColorToRGB(clLime); });
  image->Repaint();
  Pump();
  Application->OnException = nullptr;
  EXPECT_EQ(shot.At(beside.X, beside.Y), ColorToRGB(clLime));
  EXPECT_TRUE(reported.empty()) << reported.front();
}

}  // namespace
