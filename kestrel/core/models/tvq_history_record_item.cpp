/*
 * Declares how reply keys map onto TVQHistoryRecordItem members, through a schema built once on
 * first call and returned by reference.
 */
#include "kestrel/core/models/tvq_history_record_item.h"

const ModelSchema& TVQHistoryRecordItem::modelSchema() {
  using T = TVQHistoryRecordItem;
  static const ModelSchema schema = SchemaBuilder<T>("TVQHistoryRecordItem")
                                        .value("task_name", &T::task_name)
                                        .value("task_desc", &T::task_desc)
                                        .value("action_name", &T::action_name)
                                        .value("create_time", &T::create_time)
                                        .value("format_day", &T::format_day)
                                        .value("exp", &T::exp)
                                        .integer("period", &T::period)
                                        .build();
  return schema;
}
