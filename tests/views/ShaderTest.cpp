/*
 * Tests the colour shader. ShaderBandColor interpolates each channel of two TColor values over
 * numbered bands. The TShader widget paints those bands upright or across, according to Direction.
 * When mirror colours are set, it paints the second half of the bands from its own pair of
 * colours.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

#include "views/UShader.h"

namespace {

TEST(Shader, BandsInterpolateEachChannelBetweenTheEnds) {
  struct Case {
    TColor from, to;
    int band;
    QColor expected;
  };
  // TColor keeps red in its low byte, so 0x0000FF is pure red. Band 0 returns the from colour
  // exactly and band 127 returns the to colour exactly. The 64th band of 0 to 255 is 255 * 64 /
  // 127 = 128.5, rounded to 129.
  const std::vector<Case> cases = {
      {0x0000FF, 0xFF0000, 0, QColor(255, 0, 0)},      // $00BBGGRR: red to blue
      {0x0000FF, 0xFF0000, 127, QColor(0, 0, 255)},
      {0x000000, 0xFFFFFF, 1, QColor(2, 2, 2)},        // 255 / 127 = 2.008 rounds down
      {0x000000, 0x0000FF, 64, QColor(129, 0, 0)},     // 128.5 rounds up
      {0x123456, 0x123456, 77, QColor(0x56, 0x34, 0x12)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShaderBandColor(c.from, c.to, c.band, kShaderBands), c.expected) << c.band;
  }
}

TEST(Shader, PaintsBandsInItsDirectionAndMirrorsTheSecondHalf) {
  TShader shader;
  // With Direction false the colour changes along x. In a 256 pixel width, x = 0 shows the from
  // colour (black) and x = 255 shows the to colour (white).
  shader.resize(256, 128);
  shader.FromColor = 0x000000;
  shader.ToColor = 0xFFFFFF;
  QImage image = shader.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 10), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(255, 10), QColor(255, 255, 255));
  EXPECT_EQ(image.pixelColor(128, 0), image.pixelColor(128, 127));  // bands stand upright

  // Direction true turns the bands across, so the colour changes along y and the bottom row is
  // white.
  shader.Direction = true;
  image = shader.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0), image.pixelColor(255, 0));  // bands lie across
  EXPECT_EQ(image.pixelColor(10, 127), QColor(255, 255, 255));

  shader.Direction = false;
  // Setting a mirror pair makes Mirrored true. Bands 0 to 63 then run from From to To, so band 63
  // is white. Bands 64 to 127 run from FromColorMirror (red) to ToColorMirror (0x000080, that is
  // red 128).
  shader.FromColorMirror = 0x0000FF;
  shader.ToColorMirror = 0x000080;
  EXPECT_TRUE(shader.Mirrored());
  EXPECT_EQ(shader.BandColor(63), QColor(255, 255, 255));
  EXPECT_EQ(shader.BandColor(64), QColor(255, 0, 0));
  EXPECT_EQ(shader.BandColor(127), QColor(128, 0, 0));
  image = shader.grab().toImage();
  // Pixel column 129 falls in band 64, the first mirrored band, which is pure red.
  EXPECT_EQ(image.pixelColor(129, 10), QColor(255, 0, 0));
  EXPECT_EQ(TShader::Version(), QStringLiteral("1.3.0.0"));
}

}  // namespace
