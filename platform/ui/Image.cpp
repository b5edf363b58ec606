/*
 * Registers the image component and maps its colour, corner rounding and pointer flag to named
 * fields.
 */
#include "platform/ui/Image.h"

#include "platform/core/ComponentType.h"

namespace cd {

CD_REGISTER_COMPONENT(Image)

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("color", &Image::color)
      .Field("cornerRadius", &Image::cornerRadius)
      .Field("raycastTarget", &Image::raycastTarget);
}

}  // namespace cd
