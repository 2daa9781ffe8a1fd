#pragma once
// Names parameterised test cases after their `name` field, every character
// gtest does not accept in a name turned into '_':
//   INSTANTIATE_TEST_SUITE_P(Start, Cases, ::testing::ValuesIn(kCases), ParamName{});
#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct ParamName
{
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T> &info) const
    {
        std::string n = info.param.name;
        for (char &c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    }
};
