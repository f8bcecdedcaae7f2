/*
 * Declares the mail item, whose members carry the record field names listed in UMails.cpp, and a
 * collection of such items; every item's FieldTable points at the one shared static table.
 */
#pragma once
// Broadcast messages of the dealer.
#include <cstdint>
#include <string>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"

class TMailItem : public TCollectionDBItem {
 public:
  std::string content;
  std::int32_t cType = 0;
  TDateTime dt = 0.0;
  TDateTime dtEnd = 0.0;
  TDateTime dtStart = 0.0;
  std::int32_t FId = 0;
  std::int32_t itype = 0;
  std::string mailfrom;
  std::string mailto;
  std::string remark;
  std::int32_t sendok = 0;
  std::int32_t state = 0;
  std::string subject;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TMails : public TCollectionOf<TMailItem, TCollectionDBEx> {};
