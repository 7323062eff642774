#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

#include "core/Database.h"
#include "platform/ListBox.h"

// A real click on a row of a list box, as the user selects it.
inline void ClickRow(ListBox* list, int row)
{
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(list->ListIndex(), row);
}

// A write committed on a connection of its own: another program changing a store underneath.
inline void WriteUnderneath(const QString& file, const QString& sql, const QStringList& params = {})
{
    Database db(file);
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.SQLExecute(sql, params)) << db.ErrorMessage().toStdString();
    ASSERT_TRUE(db.Commit());
}
