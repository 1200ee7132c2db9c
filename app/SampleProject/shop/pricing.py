from shop.taxes import tax_for


def compute_subtotal(lines):
    return sum(line_total(line) for line in lines)


def line_total(line):
    return line["price"] * line["quantity"]


def compute_total(lines, region):
    subtotal = compute_subtotal(lines)
    return subtotal + tax_for(subtotal, region)
