/*
 * Builds the field table of TMailItem, pairing each record field name with a member and reading
 * the three time members as date-time fields; the static local is built once, on the first call.
 */
#include "model/UMails.h"

const TFieldTable& TMailItem::ClassFields() {
  using T = TMailItem;
  static const TFieldTable table{
      Field<&T::content>("content"),
      Field<&T::cType>("cType"),
      DateTimeField<&T::dt>("dt"),
      DateTimeField<&T::dtEnd>("dtEnd"),
      DateTimeField<&T::dtStart>("dtStart"),
      Field<&T::FId>("FId"),
      Field<&T::itype>("itype"),
      Field<&T::mailfrom>("mailfrom"),
      Field<&T::mailto>("mailto"),
      Field<&T::remark>("remark"),
      Field<&T::sendok>("sendok"),
      Field<&T::state>("state"),
      Field<&T::subject>("subject"),
  };
  return table;
}
