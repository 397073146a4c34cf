# pure logic: question bank, answer key, scoring, crank model, protocol file
