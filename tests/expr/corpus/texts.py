#!/usr/bin/env python3
"""Function texts for comparing two builds of the engine, one per line.

  texts.py random SEED COUNT   short random texts of the grammar, in X or T
  texts.py long SEED COUNT     long sums and products of random terms, up to 1023 characters
  texts.py families            products, nests, quotients and sums grown step by step
"""
import random
import sys

FUNCTIONS = ["sin", "cos", "exp", "ln", "sqrt", "arctan", "tan", "sqr", "log", "arcsin", "arccos", "abs"]


def random_texts(seed, count):
    r = random.Random(seed)

    def atom(p):
        c = r.random()
        if c < 0.5:
            return p
        if c < 0.8:
            return str(r.choice([0, 1, 2, 3, 0.5, -1, 10, 1e-3, 1e300, 4]))
        return r.choice(["a", "b", "c", p])

    def e(d, p):
        if d <= 0 or r.random() < 0.2:
            return atom(p)
        c = r.random()
        if c < 0.25:
            return r.choice(FUNCTIONS) + "(" + e(d - 1, p) + ")"
        if c < 0.35:
            return "-" + e(d - 1, p)
        if c < 0.45:
            return "(" + e(d - 1, p) + ")^" + r.choice(["2", "3", "-1", "0.5", "0", "1", p])
        op = r.choice(["+", "-", "*", "/", "+", "*", "*", " min ", " max ", "%"])
        return "(" + e(d - 1, p) + op + e(d - 1, p) + ")"

    for _ in range(count):
        p = r.choice(["x", "x", "t"])
        yield e(r.randint(1, 7), p)


def long_texts(seed, count):
    r = random.Random(seed)
    functions = FUNCTIONS[:-1]

    def atom():
        c = r.random()
        if c < 0.55:
            return "x"
        if c < 0.85:
            return r.choice(["1", "2", "3", "0.5", "10", "0", "-1"])
        return r.choice(["a", "t", "x"])

    def e(d):
        if d <= 0 or r.random() < 0.25:
            return atom()
        c = r.random()
        if c < 0.3:
            return r.choice(functions) + "(" + e(d - 1) + ")"
        if c < 0.4:
            return "(" + e(d - 1) + ")^" + r.choice(["2", "3", "0.5", "-1"])
        return "(" + e(d - 1) + r.choice(["+", "-", "*", "/", "*", "*", "+"]) + e(d - 1) + ")"

    for _ in range(count):
        limit = r.choice([60, 150, 300, 600, 1023])
        glue = r.choice(["*", "+", "*", "/", "-"])
        s = e(r.randint(1, 4))
        while True:
            t = s + glue + e(r.randint(0, 4))
            if len(t) > limit:
                break
            s = t
        yield s


def families():
    def rep(piece, glue, n):
        return glue.join([piece] * n)

    def nest(outer, inner, depth):
        for i in range(depth):
            inner = outer[i % len(outer)] + "(" + inner + ")"
        return inner

    def indexed(before, after, n):
        return "*".join(before + str(k) + after for k in range(1, n + 1))

    out = []
    out += [rep("x", "*", n) for n in range(2, 200, 3)]
    out += [rep("sin(x)", "*", n) for n in range(2, 120, 4)]
    out += [rep("x^3", "*", n) for n in range(2, 80, 5)]
    out += [rep("(x+1)^3", "*", n) for n in range(2, 80, 5)]
    out += [nest(["sqrt"], "x+1", d) for d in range(1, 41, 2)]
    out += [nest(["exp", "sin"], "x", d) for d in range(1, 48, 3)]
    out += [nest(["sin", "cos", "exp", "ln", "sqrt", "arctan"], "x", d) for d in range(1, 48, 5)]
    out += ["x" + "".join("*(x+%d)" % i for i in range(1, k)) for k in range(2, 60, 3)]
    out += [indexed("sin(", "*x)", k) for k in range(2, 60, 4)]
    out += [indexed("arctan(x+", ")", k) for k in range(2, 80, 5)]
    out += [indexed("x^", "", k) for k in range(2, 44, 4)]
    out += [rep("x", "/", n) for n in range(2, 100, 7)]
    out += [rep("arctan(x)/sqrt(x+1)", "*", n) for n in range(2, 60, 5)]
    out += [rep("x*sin(x)", "+", n) for n in range(2, 114, 10)]
    return [t for t in out if len(t) <= 1023]


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "random":
        texts = random_texts(int(sys.argv[2]), int(sys.argv[3]))
    elif kind == "long":
        texts = long_texts(int(sys.argv[2]), int(sys.argv[3]))
    else:
        texts = families()
    for text in texts:
        print(text)
