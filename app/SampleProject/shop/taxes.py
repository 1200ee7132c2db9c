RATES = {"eu": 0.2, "us": 0.07}


def rate_for(region):
    return RATES.get(region, 0.0)


def tax_for(amount, region):
    return round(amount * rate_for(region), 2)
